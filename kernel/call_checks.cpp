/*
 * Checks the values the program passes in against the kinds a command's arguments must have and
 * the rules a property's value must keep, and reads checked arguments back by position.
 * argumentsFit runs fits over all three positions and treats a position past count as absent.
 * propertyRule gives each known property number a text rule or an integer range, and valueFits
 * applies it to a value about to be written. Dialog controls are recognised through the session.
 */
#include "call_checks.h"

#include "kernel_session.h"

#include <limits>

namespace kcore {
namespace {

constexpr int64_t kInt32Low = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32High = std::numeric_limits<int32_t>::max();

// Text and Buffer accept absent as the empty one, but Integer does not. ColourPart is 0 to 255
// inclusive, so -1 or 256 fails.
bool fits(Arg kind, const kc_value &v) {
    switch (kind) {
    case Arg::Nothing:
        return v.tag == KC_ABSENT;
    case Arg::Text:
        return v.tag == KC_TEXT || v.tag == KC_ABSENT;
    case Arg::Buffer:
        return v.tag == KC_BUFFER || v.tag == KC_ABSENT;
    case Arg::Integer:
        return v.tag == KC_INTEGER;
    case Arg::OptionalInteger:
        return v.tag == KC_INTEGER || v.tag == KC_ABSENT;
    case Arg::ColourPart:
        return v.tag == KC_INTEGER && v.as.integer >= 0 && v.as.integer <= 255;
    case Arg::Window:
        return v.tag == KC_CONTROL && v.as.control == KC_MAIN_WINDOW;
    case Arg::Dialog:
        return v.tag == KC_CONTROL && session::isDialog(v.as.control);
    }
    return false;
}

} // namespace

const char *Args::text(uint32_t i) const {
    const kc_value v = at(i);
    // A null text pointer or any non-text value reads as "", so a body never gets a null text.
    return v.tag == KC_TEXT && v.as.text ? v.as.text : "";
}

const kc_buffer *Args::buffer(uint32_t i) const {
    const kc_value v = at(i);
    return v.tag == KC_BUFFER ? v.as.buffer : nullptr;
}

int64_t Args::integer(uint32_t i) const {
    return at(i).as.integer;
}

std::optional<int64_t> Args::optionalInteger(uint32_t i) const {
    const kc_value v = at(i);
    // Absent reads as nullopt, which is how a left-out OptionalInteger differs from zero.
    return v.tag == KC_INTEGER ? std::optional<int64_t>(v.as.integer) : std::nullopt;
}

uint32_t Args::control(uint32_t i) const {
    return at(i).as.control;
}

bool argumentsFit(const ArgKinds &kinds, const kc_value *values, uint32_t count) {
    // Values may be null only when count is zero.
    if (count > kMostArguments || (count && !values))
        return false;
    // Every position is checked, not only the first count. A passed value in a Nothing slot is
    // refused, and so is a left-out Integer slot.
    for (uint32_t i = 0; i < kMostArguments; ++i)
        if (!fits(kinds[i], i < count ? values[i] : kc_value{}))
            return false;
    return true;
}

std::optional<PropertyRule> propertyRule(int32_t number) {
    switch (number) {
    case KC_PROP_LEFT:
    case KC_PROP_TOP:
    case KC_PROP_WIDTH:
    case KC_PROP_HEIGHT:
        // Positions and sizes must fit 32 bits even though values arrive as 64-bit integers; for
        // example, 2147483648 is refused.
        return PropertyRule{false, kInt32Low, kInt32High};
    case KC_PROP_TEXT:
    case KC_PROP_FILE_NAME:
    case KC_PROP_FILE_TYPES:
    case KC_PROP_PROPOSED_NAME:
        // Text properties carry no range, so low and high stay 0.
        return PropertyRule{true};
    case KC_PROP_FILE_TYPE_INDEX:
        return PropertyRule{false, 0, kInt32High};
    case KC_PROP_BACK_COLOUR:
        // The back colour takes only 24 bits; any value with a bit above 0xFFFFFF set is refused.
        return PropertyRule{false, 0, 0xFFFFFF};
    case KC_PROP_WINDOW_STATE:
        return PropertyRule{false, KC_STATE_NORMAL, KC_STATE_MAXIMISED};
    case KC_PROP_DIALOG_MODE:
        return PropertyRule{false, 0, 1};
    default:
        return std::nullopt;
    }
}

bool valueFits(const PropertyRule &rule, const kc_value &v) {
    // A text property also takes absent.
    if (rule.text)
        return v.tag == KC_TEXT || v.tag == KC_ABSENT;
    return v.tag == KC_INTEGER && v.as.integer >= rule.low && v.as.integer <= rule.high;
}

} // namespace kcore
