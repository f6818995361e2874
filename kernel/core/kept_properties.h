// The properties a unit keeps as written, generated from the property list
// (kc_property_list.h): the fields, and their reading and writing, shared by
// both kernels' units and the fake kernel's checks.
#pragma once

#include "kc_values.h"
#include "kernel/core/blocks.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kcore {

// The offered types' index chosen last time; each kernel's dialogs keep it.
int64_t rememberedTypeIndex(std::string_view types);

#define KCORE_FIELD(number, name, kind, low, high, kept, contract) KCORE_FIELD_##kind##_##kept
#define KCORE_FIELD_INTEGER_KEPT(field) int64_t field = 0;
#define KCORE_FIELD_TEXT_KEPT(field) std::string field;
#define KCORE_FIELD_INTEGER_NOT_KEPT
#define KCORE_FIELD_TEXT_NOT_KEPT
// What a unit keeps of its properties; each kernel's Unit builds on it.
struct KeptProperties {
    KC_PROPERTY_LIST(KCORE_FIELD)
};
#undef KCORE_FIELD
#undef KCORE_FIELD_INTEGER_KEPT
#undef KCORE_FIELD_TEXT_KEPT
#undef KCORE_FIELD_INTEGER_NOT_KEPT
#undef KCORE_FIELD_TEXT_NOT_KEPT

// True when the unit keeps `property` as written.
constexpr bool isKept(int32_t property) {
#define KCORE_IS_KEPT(number, name, kind, low, high, kept, contract)                               \
    case KC_PROP_##name:                                                                           \
        return KCORE_IS_KEPT_##kept;
#define KCORE_IS_KEPT_KEPT(field) true
#define KCORE_IS_KEPT_NOT_KEPT false
    switch (property) {
        KC_PROPERTY_LIST(KCORE_IS_KEPT)
    default:
        return false;
    }
#undef KCORE_IS_KEPT
#undef KCORE_IS_KEPT_KEPT
#undef KCORE_IS_KEPT_NOT_KEPT
}

// Reads what `u` keeps for `property` into `out` (a text comes back new):
// KC_OK, or KC_BAD_CALL when it keeps no such property.
inline int32_t readKept(const KeptProperties &u, int32_t property, kc_value *out) {
#define KCORE_READ(number, name, kind, low, high, kept, contract)                                  \
    case KC_PROP_##name:                                                                           \
        KCORE_READ_##kind##_##kept
#define KCORE_READ_INTEGER_KEPT(field)                                                             \
    *out = rozorav::values::integer(u.field);                                                      \
    return KC_OK;
#define KCORE_READ_TEXT_KEPT(field)                                                                \
    *out = rozorav::values::text(newText(u.field));                                                \
    return KC_OK;
#define KCORE_READ_INTEGER_NOT_KEPT return KC_BAD_CALL;
#define KCORE_READ_TEXT_NOT_KEPT return KC_BAD_CALL;
    switch (property) {
        KC_PROPERTY_LIST(KCORE_READ)
    default:
        return KC_BAD_CALL;
    }
#undef KCORE_READ
#undef KCORE_READ_INTEGER_KEPT
#undef KCORE_READ_TEXT_KEPT
#undef KCORE_READ_INTEGER_NOT_KEPT
#undef KCORE_READ_TEXT_NOT_KEPT
}

// Keeps `value`, which fits `property` (call_checks.h), when `u` keeps that
// property; writing the offered types brings back the index chosen last time
// with them.
inline void keep(KeptProperties &u, int32_t property, const kc_value &value) {
    const std::string_view text = value.tag == KC_TEXT && value.as.text ? value.as.text : "";
#define KCORE_KEEP(number, name, kind, low, high, kept, contract)                                  \
    case KC_PROP_##name:                                                                           \
        KCORE_KEEP_##kind##_##kept break;
#define KCORE_KEEP_INTEGER_KEPT(field) u.field = value.as.integer;
#define KCORE_KEEP_TEXT_KEPT(field) u.field = text;
#define KCORE_KEEP_INTEGER_NOT_KEPT
#define KCORE_KEEP_TEXT_NOT_KEPT
    switch (property) {
        KC_PROPERTY_LIST(KCORE_KEEP)
    default:
        break;
    }
#undef KCORE_KEEP
#undef KCORE_KEEP_INTEGER_KEPT
#undef KCORE_KEEP_TEXT_KEPT
#undef KCORE_KEEP_INTEGER_NOT_KEPT
#undef KCORE_KEEP_TEXT_NOT_KEPT
    if (property == KC_PROP_FILE_TYPES)
        u.typeIndex = rememberedTypeIndex(text);
}

} // namespace kcore
