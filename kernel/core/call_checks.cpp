/*
 * Checks command arguments against their kinds and property calls against the rules of the
 * property list, and reads checked arguments back by position. The dialog test comes in as a
 * function, so each caller answers from its own units. The property rules are generated from
 * KC_PROPERTY_LIST, so a new property needs no change here. propertyCallFits joins the window,
 * property and value checks for both reads and writes.
 */
#include "kernel/core/call_checks.h"

#include <cstdint>

namespace kcore {
namespace {

// A null isDialog refuses every Dialog argument instead of calling through null.
bool fits(Arg kind, const kc_value &v, IsDialog isDialog) {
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
        return v.tag == KC_CONTROL && isDialog && isDialog(v.as.control);
    }
    return false;
}

} // namespace

const char *Args::text(uint32_t i) const {
    const kc_value v = at(i);
    // A null text pointer or any non-text value reads as "", never null.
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
    // Absent gives nullopt, so a left-out value differs from zero.
    return v.tag == KC_INTEGER ? std::optional<int64_t>(v.as.integer) : std::nullopt;
}

uint32_t Args::control(uint32_t i) const {
    return at(i).as.control;
}

bool argumentsFit(const ArgKinds &kinds, const kc_value *values, uint32_t count,
                  IsDialog isDialog) {
    if (count > kMostArguments || (count && !values))
        return false;
    // Every position is checked, not only the first count. A passed value in a Nothing slot is
    // refused, and so is a left-out Integer slot, since a left-out position reads as absent.
    for (uint32_t i = 0; i < kMostArguments; ++i)
        if (!fits(kinds[i], i < count ? values[i] : kc_value{}, isDialog))
            return false;
    return true;
}

std::optional<PropertyRule> propertyRule(int32_t number) {
    switch (number) {
// Each list entry expands to one case, using only its name, kind, low and high. The kind must be
// TEXT or INTEGER to select a KCORE_IS_TEXT_ value.
#define KCORE_RULE(number, name, kind, low, high, kept, contract)                                  \
    case KC_PROP_##name:                                                                           \
        return PropertyRule{KCORE_IS_TEXT_##kind, low, high};
#define KCORE_IS_TEXT_TEXT true
#define KCORE_IS_TEXT_INTEGER false
        KC_PROPERTY_LIST(KCORE_RULE)
#undef KCORE_RULE
#undef KCORE_IS_TEXT_TEXT
#undef KCORE_IS_TEXT_INTEGER
    default:
        return std::nullopt;
    }
}

bool valueFits(const PropertyRule &rule, const kc_value &v) {
    if (rule.text)
        return v.tag == KC_TEXT || v.tag == KC_ABSENT;
    // Both ends are included; for example, a rule of 0 to 1 takes 0 and 1 and refuses 2 or a text.
    return v.tag == KC_INTEGER && v.as.integer >= rule.low && v.as.integer <= rule.high;
}

std::optional<PropertyRule> propertyCallFits(uint32_t window, int32_t property,
                                             const kc_value *value) {
    const auto rule = propertyRule(property);
    // A read passes a null value and skips the value check. Any window but the main one, an
    // unknown property or a written value that does not fit gives nullopt.
    if (window != KC_MAIN_WINDOW || !rule || (value && !valueFits(*rule, *value)))
        return std::nullopt;
    return rule;
}

} // namespace kcore
