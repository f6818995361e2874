// Takes a program over from its stored image and its native table.
#pragma once

#include "kcore_abi.h"
#include "kernel/core/gif_frames.h"
#include "window_unit.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace rozorav::image {
struct ProgramImage;
}

namespace kcore {

// What the kernel builds a program's window and bindings from.
struct ProgramParts {
    kc_services *services = nullptr;
    kc_event_handler start = nullptr;
    kc_event_handler shutdown = nullptr; // the clean-up the start routine is expected to register
    std::map<uint32_t, kc_event_handler> handlers; // by handler-table offset
    std::set<uint32_t> serviceSlots;               // slot numbers some routine names
    void *state = nullptr;                         // the program-wide slots, zero at start
    uint64_t stateBytes = 0;
    std::shared_ptr<const rozorav::image::ProgramImage> image; // what `units` point into
    std::vector<kc_unit> units;
    std::vector<GifPicture> pictures;    // units[i].picture, decoded
    std::vector<GifPicture> litPictures; // units[i].lit_picture, decoded
    std::vector<kc_picture> icons;
};

// Reads and checks the image and binds it to the native table, which must be
// of this library's version and sizes (refused before anything else in it is
// read or written): every entry
// of the handler table must have a native routine, the program-wide slots must
// fit, and the image must be the one the table names. False with a reason
// (English, for standard error) when the program cannot be taken over. The
// parts' pictures point into the image, which must outlive them.
bool loadProgram(const uint8_t *image, const kc_native_table *native, ProgramParts *parts,
                 std::string *why);

// The native table the running executable exports; null when it has none.
const kc_native_table *exportedNativeTable();

} // namespace kcore
