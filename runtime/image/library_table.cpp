/*
 * Writes and reads the library table. Each library becomes name, identifier, major, minor and
 * title joined by CR and closed by NUL, and an empty entry ends the table. The reader walks
 * NUL-terminated entries from kLibraryTableStart up to a caller-given end offset and splits each
 * into five fields. It then requires the closing empty entry to finish exactly at that end.
 * runtimeLibraries returns a fixed list of two libraries.
 */
#include "library_table.h"

#include "byte_reader.h"
#include "byte_writer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace rozorav::image {
namespace {

constexpr char kFieldSeparator = '\r';

bool isDecimal(std::string_view s) {
    // The nine-digit cap keeps decimal() from overflowing: the largest accepted value,
    // 999,999,999, is below the uint32_t maximum of 4,294,967,295.
    return !s.empty() && s.size() <= 9 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
bool isLowerHex(std::string_view s) {
    // Accepts exactly 32 digits from 0-9 and a-f, so an uppercase hex identifier is rejected.
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}
// Callers pass only strings that isDecimal accepted, so every character is a digit and the result
// fits.
uint32_t decimal(std::string_view s) {
    uint32_t v = 0;
    for (char c : s)
        v = v * 10 + static_cast<uint32_t>(c - '0');
    return v;
}

// Name, identifier, major, minor, title.
std::optional<Library> parseLibrary(std::string_view entry) {
    // The five fields are name, identifier, major, minor and title, in that order.
    std::array<std::string_view, 5> fields;
    for (size_t i = 0; i < fields.size(); ++i) {
        const size_t cr = entry.find(kFieldSeparator);
        // The first four fields must each end at a CR and the fifth must not, so an entry needs
        // exactly four separators. For "a\rb\rc\rd", the fourth search finds no CR while i is 3
        // rather than 4, so it fails; a CR inside the title fails at i == 4.
        if ((cr == std::string_view::npos) != (i == fields.size() - 1))
            return std::nullopt;
        fields[i] = entry.substr(0, cr);
        entry = cr == std::string_view::npos ? std::string_view() : entry.substr(cr + 1);
    }
    // The title is the only field that may be empty or hold any bytes other than CR.
    if (fields[0].empty() || !isLowerHex(fields[1]) || !isDecimal(fields[2]) ||
        !isDecimal(fields[3]))
        return std::nullopt;
    return Library{std::string(fields[0]), std::string(fields[1]), decimal(fields[2]),
                   decimal(fields[3]), std::string(fields[4])};
}

} // namespace

std::vector<Library> runtimeLibraries() {
    return {
        {"kcore", "2de0f19b609660f5d5db3932b18c164e", 4, 6,
         "\xCF\xB5\xCD\xB3\xBA\xCB\xD0\xC4\xD4\xCB\xD0\xD0\xBF\xE2"}, // 系统核心运行库
        {"uiex", "f14c07bb98356f78cddd2a0187911ca8", 1, 6,
         "\xC0\xA9\xD5\xB9\xBD\xE7\xC3\xE6\xD4\xCB\xD0\xD0\xBF\xE2\xD2\xBB"}, // 扩展界面运行库一
    };
}

std::vector<uint8_t> writeLibraryTable(const std::vector<Library> &libraries) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    // A one-character view of the separator lets it be written through the same text call as the
    // fields.
    const std::string_view separator(&kFieldSeparator, 1);
    for (const Library &l : libraries) {
        w.text(l.name);
        w.text(separator);
        w.text(l.identifier);
        w.text(separator);
        // Versions are written as plain decimal, the form that parseLibrary reads back.
        w.text(std::to_string(l.major));
        w.text(separator);
        w.text(std::to_string(l.minor));
        w.text(separator);
        // The title goes last, so the NUL from cstring ends the entry and no CR follows it.
        w.cstring(l.title);
    }
    w.cstring(""); // an empty entry ends the table
    return out;
}

Error readLibraryTable(std::span<const uint8_t> bytes, uint32_t end, ProgramImage &img) {
    // end is an offset into the whole image. An end equal to kLibraryTableStart leaves no room
    // even for the closing empty entry.
    if (end < kLibraryTableStart || end > bytes.size())
        return Error::BadLibraryTable;
    ByteReader table(bytes.subspan(kLibraryTableStart, end - kLibraryTableStart));
    while (true) {
        std::string_view entry = table.cstring();
        // An entry with no NUL before end makes the reader fail, so a table cut short is rejected.
        if (table.failed())
            return Error::BadLibraryTable;
        if (entry.empty())
            break;
        auto lib = parseLibrary(entry);
        if (!lib)
            return Error::BadLibraryTable;
        img.libraries.push_back(std::move(*lib));
    }
    // Bytes left between the closing empty entry and end also count as a malformed table.
    return table.atEnd() ? Error::None : Error::BadLibraryTable;
}

} // namespace rozorav::image
