// Fuzz target: the program image reader. Whatever it accepts must describe a
// program that writes back and reads again to the same window and handler table.
#include "program_image.h"
#include "unit_compare.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>

namespace {

using namespace rozorav::image;

// Rebuilds a description that writes the read image again; units is filled here and kept by the
// caller, which compares the second read against it.
ProgramDescription describe(const ProgramImage &img, std::vector<kc_unit> &units) {
    ProgramDescription p;
    p.libraries = img.libraries;
    p.window = img.window.window;
    units = img.window.kcUnits();
    p.units = units;
    p.serviceSlots = img.serviceSlotCount;
    p.stateSlots = img.stateSlotCount;
    for (const CodeEntry &e : img.entries) {
        Routine r;
        r.offset = e.offset;
        r.role = e.role;
        for (size_t i = 0; i < e.references.size(); ++i) {
            const Reference &ref = e.references[i];
            switch (ref.kind) {
            case ReferenceKind::ServiceSlot:
                // A service slot's value is a byte offset of 4-byte slots: value 8 becomes service
                // 3.
                r.services.push_back(ref.value / 4 + 1);
                break;
            case ReferenceKind::Constant:
                // Constants go back by their text, taken from the image's constant data.
                r.texts.emplace_back(img.constantText(ref.value));
                break;
            case ReferenceKind::State:
                // State values are byte offsets too: value 8 becomes slot 2.
                r.stateSlots.push_back(ref.value / 4);
                break;
            case ReferenceKind::Unit:
                // A unit reference is paired with the value of the reference right after it.
                r.units.push_back({ref.value, e.references[i + 1].value});
                break;
            // Type references add nothing to the routine.
            case ReferenceKind::Type:
                break;
            }
        }
        p.routines.push_back(std::move(r));
    }
    return p;
}

// An entry's references by what they resolve to, in a canonical order.
std::vector<std::tuple<int, uint32_t, std::string>> resolved(const ProgramImage &img,
                                                             const CodeEntry &e) {
    std::vector<std::tuple<int, uint32_t, std::string>> out;
    for (const Reference &ref : e.references)
        out.emplace_back(
            static_cast<int>(ref.kind), ref.kind == ReferenceKind::Constant ? 0 : ref.value,
            ref.kind == ReferenceKind::Constant ? std::string(img.constantText(ref.value))
                                                : std::string());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    auto read = readProgramImage(bytes);
    auto located = locateProgramImage(bytes);
    // Anything the reader accepts must also be found by locateProgramImage, and at offset 0.
    if (read && (!located || located->at != 0))
        std::abort();
    if (!read)
        return 0;
    std::vector<kc_unit> units;
    // What was accepted must write back; a refusal here aborts as a failure.
    auto written = writeProgramImage(describe(read.value(), units));
    if (!written)
        std::abort();
    auto again = readProgramImage(written.value());
    // The second read must agree with the first on entry count, start offset and libraries.
    if (!again || again->entries.size() != read->entries.size() ||
        again->startOffset != read->startOffset || again->libraries != read->libraries)
        std::abort();
    for (size_t i = 0; i < read->entries.size(); ++i) {
        const CodeEntry &a = read->entries[i], &b = again->entries[i];
        // Entries are compared pairwise in order by role, link and resolved references.
        if (a.role != b.role || a.link != b.link ||
            resolved(read.value(), a) != resolved(again.value(), b))
            std::abort();
    }
    // The window's units from the second read must match those the first read gave to describe.
    if (!rozorav::image::test::sameUnits(again->window.kcUnits(), units))
        std::abort();
    return 0;
}
