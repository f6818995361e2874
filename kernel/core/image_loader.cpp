/*
 * Checks a program's native table and image against this kernel library and gathers what is needed
 * to run it. loadProgram checks the table's magic, version and sizes before reading further. It
 * then parses the image, checks the required runtime libraries and the slot space, maps each code
 * entry to its native handler, records service slots and decodes every unit picture. Any mismatch
 * stops with a reason in `why` and leaves `parts` untouched; only full success moves the result
 * into it.
 */
#include "kernel/core/image_loader.h"

#include "kernel/core/gif_frames.h"
#include "program_image.h"
#include "service_slots.h"

#include <cstring>

namespace kcore {
namespace {

namespace image = rozorav::image;

bool refuse(std::string *why, std::string reason) {
    *why = std::move(reason);
    return false;
}

} // namespace

bool loadProgram(const uint8_t *bytes, const kc_native_table *native, ProgramParts *parts,
                 std::string *why) {
    if (!native || std::memcmp(native->magic, "WJnt", 4) != 0)
        return refuse(why, "the program has no native table");
    // Nothing past the version is read until version and sizes are known to be ours.
    if (native->abi_version != KC_ABI_VERSION || native->size != sizeof(kc_native_table) ||
        native->services_size != sizeof(kc_services))
        return refuse(why, "the program was built for another version of the kernel library "
                           "(its tables: version " +
                               std::to_string(native->abi_version) + ", native table " +
                               std::to_string(native->size) + " bytes, service table " +
                               std::to_string(native->services_size) +
                               " bytes; this library: " + std::to_string(KC_ABI_VERSION) + ", " +
                               std::to_string(sizeof(kc_native_table)) + ", " +
                               std::to_string(sizeof(kc_services)) + ")");
    // The image handed in must be the very pointer the native table names, and the table must
    // carry services.
    if (!bytes || bytes != native->image || !native->services)
        return refuse(why, "the program image is not the one the program names");

    auto read = image::readProgramImage({bytes, native->image_size});
    if (!read)
        return refuse(why,
                      "the program image is damaged: " + std::string(image::message(read.error())));
    auto img = std::make_shared<const image::ProgramImage>(std::move(read).value());
    // This kernel library supplies its own two libraries, and no others.
    const auto supplied = image::runtimeLibraries();
    for (const image::Library &wanted : img->libraries) {
        bool found = false;
        // A supplied library matches on equal identifier and major version and a minor version at
        // least the one wanted: wanted 2.3 is met by 2.5, not by 2.1 or 3.4.
        for (const image::Library &have : supplied)
            found = found || (have.identifier == wanted.identifier && have.major == wanted.major &&
                              have.minor >= wanted.minor);
        if (!found)
            return refuse(why, "the program needs the runtime library \"" + wanted.name +
                                   "\", which this kernel library does not supply");
    }
    // The native state needs a pointer-sized slot for each of the image's state slots: 10 slots on
    // a 64-bit build need at least 80 bytes.
    if (native->state_size < uint64_t(img->stateSlotCount) * sizeof(void *))
        return refuse(why, "the program's slots do not match its image");

    std::map<uint32_t, kc_event_handler> natives;
    // A later routine at the same offset replaces an earlier one.
    for (uint32_t i = 0; i < native->routine_count; ++i)
        natives[native->routines[i].offset] = native->routines[i].handler;

    ProgramParts p;
    p.services = native->services;
    p.state = native->state;
    p.stateBytes = uint64_t(img->stateSlotCount) * sizeof(void *);
    for (const image::CodeEntry &entry : img->entries) {
        auto n = natives.find(entry.offset);
        // Every entry, whatever its role, needs a non-null native handler at its offset.
        if (n == natives.end() || !n->second)
            return refuse(why, "the program image names a routine the program does not have");
        if (entry.role == image::Role::EventHandler)
            p.handlers[entry.offset] = n->second;
        if (entry.role == image::Role::Start) {
            p.start = n->second;
            // The start entry's link names the shutdown entry; when it resolves, that entry's
            // native handler becomes the shutdown routine.
            if (const image::CodeEntry *clean = img->entryAt(entry.link))
                p.shutdown = natives[clean->offset];
        }
        for (const image::Reference &r : entry.references)
            if (r.kind == image::ReferenceKind::ServiceSlot)
                p.serviceSlots.insert(rozorav::service_slots::atStoredOffset(r.value));
    }
    if (!p.start)
        return refuse(why, "the program image has no start routine");
    p.units = img->window.kcUnits();
    // Every picture is decoded once, here: one that does not decode refuses the image.
    auto decode = [&](const kc_picture &picture, std::vector<GifPicture> &into) {
        // A picture of size zero stands as an empty GifPicture, so pictures and litPictures stay
        // indexed like units.
        into.push_back(picture.size ? decodeGif({picture.data, picture.size}) : GifPicture{});
        return !picture.size || !into.back().frames.empty();
    };
    for (const kc_unit &u : p.units)
        if (!decode(u.picture, p.pictures) || !decode(u.lit_picture, p.litPictures))
            return refuse(why, "a picture in the window definition does not decode");
    p.image = std::move(img);
    // With a null icon pointer no icons are copied, whatever icon_count says.
    p.icons.assign(native->icons, native->icons + (native->icons ? native->icon_count : 0));
    *parts = std::move(p);
    return true;
}

} // namespace kcore
