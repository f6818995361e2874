// rozorav-image-dump FILE: prints a program image the way readelf prints an
// object file. FILE is a raw image, or a built executable that carries one.
#include "gbk.h"
#include "gif_header.h"
#include "program_image.h"
#include "service_slots.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace rozorav::image;
namespace service_slots = rozorav::service_slots;

// A GBK text for the terminal: UTF-8 in quotes, or hex bytes when it is not GBK.
std::string shown(std::string_view gbkText) {
    // Text that converts from GBK is shown as UTF-8 between quotes, with newlines and carriage
    // returns escaped so that each value stays on one printed line; anything else falls through to
    // the hex form below.
    if (auto utf8 = rozorav::gbk::toUtf8(gbkText)) {
        std::string out = "\"";
        for (char c : *utf8) {
            if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else
                out += c;
        }
        return out + "\"";
    }
    // Angle brackets mark the hex fallback, two lower-case digits a byte: the bytes 0xB0 0x41
    // print as <b041>. The four-byte buffer holds two digits and the terminator.
    std::string out = "<";
    char hex[4];
    for (unsigned char c : gbkText) {
        std::snprintf(hex, sizeof hex, "%02x", c);
        out += hex;
    }
    return out + ">";
}

std::string colour(uint32_t c) {
    // The default marker is printed by name, so it is never split into three channel numbers.
    if (c == KC_COLOUR_DEFAULT)
        return "default";
    char text[32];
    // The lowest byte prints first, then the next two: 0x00FF8000 prints as (0, 128, 255).
    std::snprintf(text, sizeof text, "(%u, %u, %u)", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return text;
}

// An unknown type prints "?" instead of stopping, so the rest of the dump still appears.
// describe() also uses these names for type references.
const char *kindName(uint32_t type) {
    switch (type) {
    case KC_TYPE_WINDOW:
        return "window";
    case KC_TYPE_LABEL:
        return "label";
    case KC_TYPE_EDIT:
        return "edit box";
    case KC_TYPE_DIALOG:
        return "common dialog";
    case KC_TYPE_TRANSPARENT_LABEL:
        return "transparent label";
    case KC_TYPE_BUTTON:
        return "graphic button";
    case KC_TYPE_PICTURE:
        return "picture box";
    }
    return "?";
}

const char *roleName(Role role) {
    switch (role) {
    case Role::EventHandler:
        return "event handler";
    case Role::Start:
        return "start routine";
    case Role::Shutdown:
        return "shutdown clean-up";
    }
    return "?";
}

// Each name gives, in parentheses, the section that this kind of fix-up points into.
const char *fixupName(FixupKind kind) {
    switch (kind) {
    case FixupKind::ServiceSlot:
        return "service slot (help)";
    case FixupKind::Constant:
        return "constant (const)";
    case FixupKind::State:
        return "program-wide slot (var)";
    case FixupKind::Code:
        return "handler entry (code)";
    }
    return "?";
}

// An empty picture prints nothing. A picture whose GIF screen cannot be read still shows its byte
// count, with 0x0 as its size.
void printPicture(const char *what, std::span<const uint8_t> picture) {
    if (picture.empty())
        return;
    auto screen = gifScreen(picture);
    std::printf("      %-11s %zu bytes, GIF %ux%u\n", what, picture.size(),
                screen ? screen->width : 0, screen ? screen->height : 0);
}

// The magic line is fixed text. Every other value on these lines comes from the parsed image.
void printHeader(const ProgramImage &img, uint64_t at) {
    std::printf("Program image at offset 0x%" PRIx64 ", %" PRIu64 " bytes\n\n", at, img.size);
    std::printf("Header:\n");
    std::printf("  Magic:                  57 4a 00 00 (\"WJ\")\n");
    std::printf("  First section header:   %u\n", img.sections.front().offset);
    std::printf("  Values at 40..56:       %u %u %u 0x%x %u\n", img.headerValues[0],
                img.headerValues[1], img.headerValues[2], img.headerValues[3], img.headerValues[4]);
    std::printf("  Start routine:          entry 0x%04x\n", img.startOffset);
    std::printf("  Section headers:       ");
    for (const char *name : {"const", "form", "help", "code", "var"})
        std::printf(" %s %u", name, img.section(name)->offset);
    std::printf("\n\nLibraries:\n");
    for (size_t i = 0; i < img.libraries.size(); ++i) {
        const Library &l = img.libraries[i];
        std::printf("  [%zu] %-6s %s  %u.%u  %s\n", i + 1, l.name.c_str(), l.identifier.c_str(),
                    l.major, l.minor, shown(l.title).c_str());
    }
}

void printSections(const ProgramImage &img) {
    std::printf("\nSections:\n");
    std::printf("  [Nr] %-8s %8s %7s %5s %8s %8s %10s %7s %10s\n", "Name", "Header", "HdrSize",
                "Flags", "MemSize", "Stored", "Data", "Fix-ups", "Next");
    // Where the data offset or the next header is kNoOffset, the table prints "none" or "end"
    // instead. The std::to_string temporaries last until the end of the full expression, so their
    // c_str() pointers stay valid for the printf.
    for (size_t i = 0; i < img.sections.size(); ++i) {
        const SectionHeader &s = img.sections[i];
        std::printf("  [%2zu] %-8s %8u %7u %#5x %8u %8u %10s %7u %10s\n", i, s.name.c_str(),
                    s.offset, s.headerSize, s.flags, s.memorySize, s.storedSize,
                    s.dataOffset == kNoOffset ? "none" : std::to_string(s.dataOffset).c_str(),
                    s.fixupCount, s.next == kNoOffset ? "end" : std::to_string(s.next).c_str());
    }
    // The stored figure is 4 bytes a slot, and the second figure uses the pointer size of the
    // machine running the dump: 10 slots print as 40 bytes stored and 80 on a 64-bit machine.
    std::printf("  Service slots: %u; program-wide slots: %u (%u bytes stored figure, %zu on "
                "this machine)\n",
                img.serviceSlotCount, img.stateSlotCount, img.stateSlotCount * 4,
                img.stateSlotCount * sizeof(void *));

    std::printf("\nConstants (const, %zu bytes):\n", img.constants.size());
    // The constant pool is walked as back-to-back terminated texts, and each step skips the text
    // plus one terminator byte: a 5-byte text at 0x0000 puts the next one at 0x0006.
    for (uint32_t at = 0; at < img.constants.size();) {
        std::string_view text = img.constantText(at);
        std::printf("  0x%04x  %s\n", at, shown(text).c_str());
        at += static_cast<uint32_t>(text.size()) + 1;
    }
}

std::string describe(const ProgramImage &img, const Reference &ref) {
    char text[96];
    switch (ref.kind) {
    case ReferenceKind::ServiceSlot: {
        // A service-slot reference holds a stored offset into help. atStoredOffset turns it into a
        // slot number, and a slot with no name prints as "(unused)".
        const uint32_t slot = service_slots::atStoredOffset(ref.value);
        const char *name = service_slots::nameOf(slot);
        std::snprintf(text, sizeof text, "service slot %u %s (help+0x%x)", slot,
                      name ? name : "(unused)", ref.value);
        return text;
    }
    case ReferenceKind::Constant:
        // Only the prefix goes through the fixed buffer. The constant is appended as a
        // std::string, so a long constant is not cut at 96 characters.
        std::snprintf(text, sizeof text, "constant const+0x%x ", ref.value);
        return text + shown(img.constantText(ref.value));
    case ReferenceKind::State:
        // State references are byte offsets into var at 4 bytes a slot, so var+0xc is program-wide
        // slot 3.
        std::snprintf(text, sizeof text, "program-wide slot %u (var+0x%x)", ref.value / 4,
                      ref.value);
        return text;
    // If no unit matches the id, only the number is printed. If several units match, the last
    // one's name is used. The window's own id prints as "the window" instead of a name.
    case ReferenceKind::Unit: {
        std::string name;
        for (const Unit &u : img.window.units)
            if (u.id == ref.value)
                name = " " + shown(u.name);
        std::snprintf(text, sizeof text, "unit 0x%08x", ref.value);
        return text + (ref.value == img.window.window ? std::string(" the window") : name);
    }
    case ReferenceKind::Type:
        std::snprintf(text, sizeof text, "  as type 0x%08x (%s)", ref.value, kindName(ref.value));
        return text;
    }
    return "?";
}

void printCode(const ProgramImage &img) {
    // References are counted across all entries first, so that the summary line can give their
    // total.
    size_t references = 0;
    for (const CodeEntry &e : img.entries)
        references += e.references.size();
    std::printf("\nHandler table (code, %zu bytes): %zu entries of %u bytes, %zu references\n",
                img.code.size(), img.entries.size(), kEntrySize, references);
    for (const CodeEntry &e : img.entries) {
        std::printf("  0x%04x  %s", e.offset, roleName(e.role));
        // Only the start routine has a linked clean-up entry to show.
        if (e.role == Role::Start)
            std::printf(", registers the clean-up at 0x%04x", e.link);
        std::printf("\n");
        for (const Reference &ref : e.references)
            std::printf("      0x%04x  %s\n", ref.field, describe(img, ref).c_str());
    }

    std::printf("\nAddress fix-ups (code header, %zu):\n", img.fixups.size());
    // Fix-ups are grouped in this fixed kind order. Within a kind they keep their stored order.
    for (FixupKind kind :
         {FixupKind::ServiceSlot, FixupKind::Constant, FixupKind::State, FixupKind::Code}) {
        std::vector<uint32_t> fields;
        for (const Fixup &f : img.fixups)
            if (f.kind == kind)
                fields.push_back(f.field);
        std::printf("  kind %u, %s: %zu\n   ", static_cast<unsigned>(kind), fixupName(kind),
                    fields.size());
        for (size_t i = 0; i < fields.size(); ++i)
            std::printf("%s 0x%04x", i && i % 10 == 0 ? "\n   " : "", fields[i]);
        std::printf("\n");
    }

    std::printf("\nIdentifier lists (@reloc1):\n");
    for (size_t list = 0; list < img.identifierLists.size(); ++list) {
        const auto &fields = img.identifierLists[list];
        std::printf("  list %zu: %zu\n   ", list, fields.size());
        for (size_t i = 0; i < fields.size(); ++i) {
            // Each field is an offset into code. memcpy reads the four bytes there whatever their
            // alignment, and the value prints in the byte order of the machine running the dump.
            uint32_t value = 0;
            std::memcpy(&value, img.code.data() + fields[i], 4);
            std::printf("%s 0x%04x=0x%08x", i && i % 5 == 0 ? "\n   " : "", fields[i], value);
        }
        std::printf("\n");
    }
}

void printWindow(const WindowDefinition &w) {
    std::printf("\nWindow definition (form): window 0x%08x, %zu units\n", w.window, w.units.size());
    // Units are numbered from 1 in the listing, while sections are numbered from 0.
    for (size_t i = 0; i < w.units.size(); ++i) {
        const Unit &u = w.units[i];
        std::printf("  [%2zu] 0x%08x %-17s %s\n", i + 1, u.id, kindName(u.type),
                    shown(u.name).c_str());
        std::printf("      record at %u, length %u; left %d top %d width %d height %d; parent "
                    "0x%08x; flags %u\n",
                    u.recordOffset, u.recordLength, u.left, u.top, u.width, u.height, u.parent,
                    u.flags);
        if (!u.children.empty()) {
            std::printf("      children   ");
            for (uint32_t c : u.children)
                std::printf(" 0x%08x", c);
            std::printf("\n");
        }
        for (const kc_binding &b : u.bindings)
            std::printf("      event %3d -> entry 0x%04x\n", b.event, b.handler_offset);
        if (u.hasText)
            std::printf("      text        %s\n", shown(u.text).c_str());
        // Common dialogs get no colour line, and only picture boxes print a display mode.
        if (u.type != KC_TYPE_DIALOG)
            std::printf("      colours     back %s, text %s\n", colour(u.backColour).c_str(),
                        colour(u.textColour).c_str());
        if (u.type == KC_TYPE_PICTURE)
            std::printf("      mode        %u\n", u.displayMode);
        // A button's main picture is labelled as its normal face. The lit face is offered for
        // every unit, and printPicture prints nothing when it is empty.
        printPicture(u.type == KC_TYPE_BUTTON ? "normal face" : "picture", u.picture);
        printPicture("lit face", u.litPicture);
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: %s FILE\n  FILE: a program image, or an executable that "
                     "carries one\n",
                     argv[0]);
        return 2;
    }
    // The file is read whole as raw bytes. The extra parentheses keep the first iterator from
    // being parsed as a function declaration.
    std::ifstream in(argv[1], std::ios::binary);
    if (!in.is_open()) {
        std::fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[1]);
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // Only bad() counts as a failure, because reaching the end of the file sets eof and fail in
    // the normal way.
    if (in.bad()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    // locateProgramImage accepts either a raw image or an executable that carries one, and reports
    // where the image was found for the header line.
    auto found = locateProgramImage(bytes);
    if (!found) {
        std::fprintf(stderr, "%s: %s: no readable program image: %s\n", argv[0], argv[1],
                     std::string(message(found.error())).c_str());
        return 1;
    }
    // The sections are printed in a fixed order: header and libraries, sections and constants, the
    // handler table, and then the window.
    const ProgramImage &img = found->image;
    printHeader(img, found->at);
    printSections(img);
    printCode(img);
    printWindow(img.window);
    return 0;
}
