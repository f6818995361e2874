/*
 * Holds the table of unit kinds with the settings each may store, and checks the parent fields of
 * a unit list. The unit list is given as parallel spans of identifiers and parents, whose index 0
 * is the window's own unit.
 */
#include "form_layout.h"

#include <unordered_map>

namespace rozorav::image::form {
namespace {

// A type absent from this table has no kind. The dialog stores none of the optional settings.
constexpr Kind kKinds[] = {
    {KC_TYPE_WINDOW, kBackColour | kPicture},
    {KC_TYPE_LABEL, kBackColour | kTextColour | kText},
    {KC_TYPE_EDIT, kBackColour | kTextColour | kText},
    {KC_TYPE_DIALOG, 0},
    {KC_TYPE_TRANSPARENT_LABEL, kTextColour | kText},
    {KC_TYPE_BUTTON, kBackColour | kPicture | kLitPicture},
    {KC_TYPE_PICTURE, kBackColour | kPicture | kDisplayMode},
};

} // namespace

const Kind *kindOf(uint32_t type) {
    for (const Kind &k : kKinds)
        if (k.type == type)
            return &k;
    return nullptr;
}

// Builds an index from identifier to position, then checks each parent and walks every ancestor
// chain. With ids {10,20,30} and parents {0,0,20}, unit 30 resolves to index 1 and the check
// passes. A parent of 10 would name the window's unit and fail with UnknownParent.
Error checkFamily(std::span<const uint32_t> ids, std::span<const uint32_t> parents) {
    std::unordered_map<uint32_t, size_t> index;
    for (size_t i = 0; i < ids.size(); ++i)
        if (!index.emplace(ids[i], i).second)
            return Error::DuplicateUnit;
    if (parents[0] != 0)
        return Error::UnknownParent;
    std::vector<size_t> parentIndex(ids.size(), 0); // 0: the window
    for (size_t i = 1; i < ids.size(); ++i) {
        if (parents[i] == 0)
            continue;
        auto p = index.find(parents[i]);
        if (p == index.end() || p->second == 0 || p->second == i)
            return Error::UnknownParent;
        parentIndex[i] = p->second;
    }
    for (size_t i = 1; i < ids.size(); ++i) {
        size_t at = i;
        // Following a chain for ids.size() steps without reaching 0 means it loops, since there
        // are only that many units.
        for (size_t steps = 0; parentIndex[at] != 0; ++steps) {
            if (steps == ids.size())
                return Error::ParentCycle;
            at = parentIndex[at];
        }
    }
    return Error::None;
}

// Starts at index 1, so the window's own unit is never listed. An id of 0 yields the controls
// placed directly in the window.
std::vector<uint32_t> childrenOf(uint32_t id, std::span<const uint32_t> ids,
                                 std::span<const uint32_t> parents) {
    std::vector<uint32_t> children;
    for (size_t i = 1; i < ids.size(); ++i)
        if (parents[i] == id)
            children.push_back(ids[i]);
    return children;
}

} // namespace rozorav::image::form
