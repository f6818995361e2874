// Field-by-field comparison of kc_unit values, pictures by their bytes.
#pragma once

#include "window_unit.h"

#include <cstring>
#include <string_view>

#include <vector>

namespace rozorav::image::test {

// Pictures are equal when their sizes match and their bytes match. At size 0 the data pointers are
// not read, so a null and a non-null empty picture compare equal.
inline bool samePicture(const kc_picture &a, const kc_picture &b) {
    return a.size == b.size && (a.size == 0 || std::memcmp(a.data, b.data, a.size) == 0);
}

// Texts are equal only when both are null or both are non-null with the same contents. Null and ""
// differ.
inline bool sameText(const char *a, const char *b) {
    return (a == nullptr) == (b == nullptr) && (!a || std::string_view(a) == std::string_view(b));
}

// The first field in which the two units differ; nullptr when they do not.
inline const char *unitDifference(const kc_unit &a, const kc_unit &b) {
    // Groups are checked in a fixed order and only the first difference is returned, so the
    // message names one group even when several differ.
    if (a.id != b.id || a.type != b.type)
        return "id or type";
    if (!sameText(a.name, b.name))
        return "name";
    if (a.left != b.left || a.top != b.top || a.width != b.width || a.height != b.height)
        return "geometry";
    if (a.parent != b.parent || a.flags != b.flags || a.display_mode != b.display_mode)
        return "parent, flags or display mode";
    // Bindings are compared element by element only after the counts agree, so the loop never
    // reads past either array.
    if (a.binding_count != b.binding_count || (a.bindings == nullptr) != (b.bindings == nullptr))
        return "bindings";
    for (uint32_t i = 0; i < a.binding_count; ++i)
        if (a.bindings[i].event != b.bindings[i].event ||
            a.bindings[i].handler_offset != b.bindings[i].handler_offset)
            return "a binding";
    if (a.back_colour != b.back_colour || a.text_colour != b.text_colour)
        return "colours";
    if (!sameText(a.text, b.text))
        return "text";
    if (!samePicture(a.picture, b.picture) || !samePicture(a.lit_picture, b.lit_picture))
        return "pictures";
    return nullptr;
}

// Declared ahead so that sameUnits, defined before it, can call it.
inline bool sameUnit(const kc_unit &a, const kc_unit &b);

// Both lists hold the same units in the same order.
inline bool sameUnits(const std::vector<kc_unit> &a, const std::vector<kc_unit> &b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameUnit(a[i], b[i]))
            return false;
    return true;
}

inline bool sameUnit(const kc_unit &a, const kc_unit &b) {
    return !unitDifference(a, b);
}

} // namespace rozorav::image::test
