// The checks of a read image that span its sections: what each reference
// field of the handler table is, whether its value lies where it points, and
// whether the bindings and the start routine name entries of the right role.
#include "image_references.h"

#include <algorithm>
#include <unordered_map>

namespace rozorav::image {
namespace {

// What names each field of the code section: at most one fix-up or list entry.
struct Naming {
    // A default-built slot from names[field] is unnamed; name() sets this on first use.
    bool named = false;
    ReferenceKind kind = ReferenceKind::ServiceSlot;
    // Marks the single kind of fix-up that names an entry's link word rather than a reference
    // field.
    bool link = false; // a kind-3 fix-up of an entry's link
};

// True when offset lies inside the constants and a zero byte occurs at or after it, so a text read
// there ends inside the section. With constants "ab\0", offset 2 passes as an empty text, and
// offset 3 fails.
bool textAt(std::span<const uint8_t> constants, uint32_t offset) {
    return offset < constants.size() &&
           std::find(constants.begin() + offset, constants.end(), uint8_t{0}) != constants.end();
}

} // namespace

// Names every code-section field from the fix-ups and identifier lists, then gives each entry
// reference the kind of its field and checks its value. The kinds are written into img.entries in
// place, so later readers of Reference::kind need this to have run first.
Error settleReferences(ProgramImage &img, uint32_t referenceArea, uint32_t referenceCount) {
    const uint64_t codeSize = img.code.size();
    std::unordered_map<uint32_t, Naming> names;
    // Returns false on a second naming of the same field, which callers report as
    // UncoveredReference.
    auto name = [&](uint32_t field, Naming n) {
        Naming &slot = names[field];
        if (slot.named)
            return false;
        slot = n;
        slot.named = true;
        return true;
    };
    // The alignment test is on the absolute offset. With referenceArea 64 and referenceCount 3,
    // the fields are 64, 68 and 72, and 76 is outside.
    auto isReferenceField = [&](uint32_t field) {
        return field >= referenceArea && field % 4 == 0 &&
               (field - referenceArea) / 4 < referenceCount;
    };
    for (const Fixup &f : img.fixups) {
        // Added in 64 bits so a field near the top of uint32_t cannot wrap past the size check.
        if (uint64_t(f.field) + 4 > codeSize)
            return Error::BadFixup;
        // A code fix-up may only name the link word of an entry between the table header and the
        // reference area. The first such word lies at kCodeHeaderSize + kEntryLink.
        if (f.kind == FixupKind::Code) {
            const bool isLink = f.field >= kCodeHeaderSize && f.field < referenceArea &&
                                (f.field - kCodeHeaderSize) % kEntrySize == kEntryLink;
            if (!isLink)
                return Error::BadFixup;
            if (!name(f.field, Naming{false, ReferenceKind::ServiceSlot, true}))
                return Error::UncoveredReference;
            continue;
        }
        if (!isReferenceField(f.field))
            return Error::BadFixup;
        // The remaining fix-up kinds index this array by numeric value: 0 for a service slot, 1
        // for a constant, 2 for state.
        const ReferenceKind kinds[] = {ReferenceKind::ServiceSlot, ReferenceKind::Constant,
                                       ReferenceKind::State};
        if (!name(f.field, Naming{false, kinds[static_cast<uint32_t>(f.kind)], false}))
            return Error::UncoveredReference;
    }
    // Only the unit and type identifier lists may hold fields; the lists at indices 1 and 2 must
    // be empty.
    if (!img.identifierLists[1].empty() || !img.identifierLists[2].empty())
        return Error::BadIdentifierList;
    for (uint32_t list : {kUnitIdentifierList, kTypeIdentifierList})
        for (uint32_t field : img.identifierLists[list]) {
            if (!isReferenceField(field))
                return Error::BadIdentifierList;
            const auto kind =
                list == kUnitIdentifierList ? ReferenceKind::Unit : ReferenceKind::Type;
            if (!name(field, Naming{false, kind, false}))
                return Error::UncoveredReference;
        }

    // A named link word must coincide exactly with the Start role. Every non-Start entry must also
    // have a zero link.
    for (CodeEntry &entry : img.entries) {
        const uint32_t linkField = entry.offset + kEntryLink;
        const bool linked = names.count(linkField) != 0;
        if (linked != (entry.role == Role::Start))
            return Error::UncoveredReference;
        if (entry.role == Role::Start) {
            const CodeEntry *target = img.entryAt(entry.link);
            if (!target || target->role != Role::Shutdown)
                return Error::UnknownHandler;
        } else if (entry.link != 0) {
            return Error::BadHandlerTable;
        }
        // First pass: gives each reference its field's kind and checks the value range. A type
        // reference must directly follow a unit reference.
        for (size_t i = 0; i < entry.references.size(); ++i) {
            Reference &ref = entry.references[i];
            auto n = names.find(ref.field);
            if (n == names.end())
                return Error::UncoveredReference;
            ref.kind = n->second.kind;
            switch (ref.kind) {
            case ReferenceKind::ServiceSlot:
                // Slot values are byte offsets of 4-byte slots. With serviceSlotCount 3, the
                // values 0, 4 and 8 pass, and 12 fails.
                if (ref.value % 4 || ref.value / 4 >= img.serviceSlotCount)
                    return Error::BadFixup;
                break;
            case ReferenceKind::Constant:
                if (!textAt(img.constants, ref.value))
                    return Error::BadFixup;
                break;
            case ReferenceKind::State:
                if (ref.value % 4 || ref.value / 4 >= img.stateSlotCount)
                    return Error::BadFixup;
                break;
            case ReferenceKind::Unit:
                break; // checked with its type below
            case ReferenceKind::Type:
                if (i == 0 || entry.references[i - 1].kind != ReferenceKind::Unit)
                    return Error::BadIdentifierList;
                break;
            }
        }
        // Second pass, after all kinds are known: each unit reference must be followed by its
        // type. The pair must match either the window's own identifier with the window type, or
        // one unit with both that id and that type.
        for (size_t i = 0; i < entry.references.size(); ++i) {
            const Reference &ref = entry.references[i];
            if (ref.kind != ReferenceKind::Unit)
                continue;
            if (i + 1 == entry.references.size() ||
                entry.references[i + 1].kind != ReferenceKind::Type)
                return Error::BadIdentifierList;
            const uint32_t type = entry.references[i + 1].value;
            const bool isWindow = ref.value == img.window.window && type == KC_TYPE_WINDOW;
            const bool isUnit =
                std::any_of(img.window.units.begin(), img.window.units.end(),
                            [&](const Unit &u) { return u.id == ref.value && u.type == type; });
            if (!isWindow && !isUnit)
                return Error::UnknownIdentifier;
        }
    }
    // Every reference field belongs to an entry's range, so one outside every
    // range is named but read by no one.
    std::vector<bool> used(referenceCount, false);
    // Each reference field must be read by exactly one entry reference. A second reader gives
    // BadHandlerTable, and no reader gives UncoveredReference.
    for (const CodeEntry &entry : img.entries)
        for (const Reference &ref : entry.references) {
            const uint32_t index = (ref.field - referenceArea) / 4;
            if (used[index])
                return Error::BadHandlerTable;
            used[index] = true;
        }
    if (std::find(used.begin(), used.end(), false) != used.end())
        return Error::UncoveredReference;
    return Error::None;
}

// Requires exactly one Start and one Shutdown entry, with startOffset naming the Start entry.
// Every unit type's upper 16 bits must be a 1-based library index: with two libraries, type >> 16
// may be 1 or 2 but not 0 or 3. Every binding must name an EventHandler entry.
Error checkBindings(const ProgramImage &img) {
    const auto starts = std::count_if(img.entries.begin(), img.entries.end(),
                                      [](const CodeEntry &e) { return e.role == Role::Start; });
    const auto shutdowns = std::count_if(img.entries.begin(), img.entries.end(),
                                         [](auto &e) { return e.role == Role::Shutdown; });
    if (starts != 1 || shutdowns != 1)
        return Error::BadHandlerTable;
    const CodeEntry *start = img.entryAt(img.startOffset);
    if (!start || start->role != Role::Start)
        return Error::UnknownHandler;
    for (const Unit &u : img.window.units) {
        if ((u.type >> 16) < 1 || (u.type >> 16) > img.libraries.size())
            return Error::UnknownLibrary;
        for (const kc_binding &b : u.bindings) {
            const CodeEntry *e = img.entryAt(b.handler_offset);
            if (!e || e->role != Role::EventHandler)
                return Error::UnknownHandler;
        }
    }
    return Error::None;
}

} // namespace rozorav::image
