// The one place where the kinds of what the program passes in are checked:
// every command's arguments and every property's value, before any service
// acts on them. A call that does not fit is refused with KC_BAD_CALL.
#pragma once

#include "kcore_abi.h"

#include <array>
#include <cstdint>
#include <optional>

namespace kcore {

// What one argument of a command must be. Null texts and buffers are the
// empty ones, so an absent argument stands for them.
enum class Arg : uint8_t {
    Nothing,         // absent or left out
    Text,            // a text, or absent for the empty text
    Buffer,          // a buffer, or absent for the empty buffer
    Integer,         // any integer
    OptionalInteger, // an integer, or absent
    ColourPart,      // an integer from 0 to 255
    Window,          // the control KC_MAIN_WINDOW
    Dialog,          // the control of a common dialog unit
};

inline constexpr uint32_t kMostArguments = 3;
using ArgKinds = std::array<Arg, kMostArguments>;

// The arguments of a call that fit their kinds, read by position. A
// position left out reads as absent.
class Args {
  public:
    Args(const kc_value *values, uint32_t count) : values_(values), count_(count) {}
    const char *text(uint32_t i) const;        // "" when absent
    const kc_buffer *buffer(uint32_t i) const; // null when absent
    int64_t integer(uint32_t i) const;
    std::optional<int64_t> optionalInteger(uint32_t i) const;
    uint32_t control(uint32_t i) const;

  private:
    kc_value at(uint32_t i) const { return i < count_ ? values_[i] : kc_value{}; }
    const kc_value *values_;
    uint32_t count_;
};

// Whether `control` is a unit of the common-dialog kind; each kernel (and the
// fake one) answers from its own units.
using IsDialog = bool (*)(uint32_t control);

// True when `count` values at `values` fit `kinds` (no more than three).
bool argumentsFit(const ArgKinds &kinds, const kc_value *values, uint32_t count, IsDialog isDialog);

// How a property crosses the boundary: a text, or an integer of a range
// that the property can hold.
struct PropertyRule {
    bool text = false;
    int64_t low = 0, high = 0; // integers: the accepted range, both ends included
};

// The rule of property `number` from the property list (kc_property_list.h);
// nullopt for an unknown property.
std::optional<PropertyRule> propertyRule(int32_t number);

// True when `value` may be written to a property of `rule`.
bool valueFits(const PropertyRule &rule, const kc_value &value);

// The rule of a property read (`value` null) or written on `window`, when
// the call fits it: the main window, a known property and a value that fits.
std::optional<PropertyRule> propertyCallFits(uint32_t window, int32_t property,
                                             const kc_value *value);

} // namespace kcore
