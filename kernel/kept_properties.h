// The properties a unit keeps as written, read and written alike by both
// kernels: its back colour and text as stored, and the common dialog's
// state. Templates over each kernel's own Unit.
#pragma once

#include "blocks.h"
#include "kc_values.h"

#include <cstdint>
#include <string_view>

namespace kcore {

// The offered types' index chosen last time; each kernel's dialogs keep it.
int64_t rememberedTypeIndex(std::string_view types);

// Reads what `u` keeps for `property` into `out`: KC_OK, or KC_BAD_CALL when
// it is none of these.
template <class U> int32_t readKept(const U &u, int32_t property, kc_value *out) {
    using rozorav::values::integer;
    const auto text = [](std::string_view s) { return rozorav::values::text(newText(s)); };
    switch (property) {
    case KC_PROP_BACK_COLOUR:
        *out = integer(u.backColour);
        return KC_OK;
    case KC_PROP_TEXT:
        *out = text(u.text);
        return KC_OK;
    case KC_PROP_DIALOG_MODE:
        *out = integer(u.dialogMode);
        return KC_OK;
    case KC_PROP_FILE_NAME:
        *out = text(u.fileName);
        return KC_OK;
    case KC_PROP_FILE_TYPES:
        *out = text(u.fileTypes);
        return KC_OK;
    case KC_PROP_FILE_TYPE_INDEX:
        *out = integer(u.typeIndex);
        return KC_OK;
    case KC_PROP_PROPOSED_NAME:
        *out = text(u.proposedName);
        return KC_OK;
    default:
        return KC_BAD_CALL;
    }
}

// Writes the common dialog's texts; writing the offered types brings back
// the index chosen last time with them. KC_BAD_CALL for other properties.
template <class U> int32_t writeDialogText(U &u, int32_t property, std::string_view gbk) {
    switch (property) {
    case KC_PROP_FILE_NAME:
        u.fileName = gbk;
        return KC_OK;
    case KC_PROP_FILE_TYPES:
        u.fileTypes = gbk;
        u.typeIndex = rememberedTypeIndex(gbk);
        return KC_OK;
    case KC_PROP_PROPOSED_NAME:
        u.proposedName = gbk;
        return KC_OK;
    default:
        return KC_BAD_CALL;
    }
}

} // namespace kcore
