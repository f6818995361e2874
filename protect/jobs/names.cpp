/*
 * Builds the paths a job writes to and screens a name read from a strong file before it becomes a
 * file name. protectedPath and legacyRestoredPath work on the whole path by its suffix.
 * strongRestoredPath joins the protected file's folder to safeRestoredName, which tries three
 * names in turn: the stored one, the input's own fallback from usableStoredName, then "restored".
 * Each of the first two must pass safeOn. safeOn refuses reordering marks on every system, and on
 * Windows also reserved characters, a trailing dot or space, and device names.
 */
#include "names.h"

#include "strong/stored_name.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace rozorav::jobs {

namespace {

// U+061C, U+200E, U+200F, U+202A..U+202E and U+2066..U+2069 in UTF-8.
bool reordersText(std::string_view name) {
    static constexpr std::array<std::string_view, 12> marks = {
        "\xD8\x9C",     "\xE2\x80\x8E", "\xE2\x80\x8F", "\xE2\x80\xAA",
        "\xE2\x80\xAB", "\xE2\x80\xAC", "\xE2\x80\xAD", "\xE2\x80\xAE",
        "\xE2\x81\xA6", "\xE2\x81\xA7", "\xE2\x81\xA8", "\xE2\x81\xA9"};
    return std::any_of(marks.begin(), marks.end(),
                       [&](std::string_view mark) { return name.find(mark) != name.npos; });
}

// The stem is what comes before the first dot, with trailing spaces dropped and letters upcased,
// so "con.txt", "Nul " and "lpt3.tar.gz" match. "COM0" and "COM10" do not, since the test needs a
// size of 4 and a digit from 1 to 9.
bool windowsDeviceName(std::string_view name) {
    std::string stem(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (char &c : stem)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
           stem[3] >= '1' && stem[3] <= '9';
}

bool safeOn(std::string_view name, PathStyle style) {
    if (reordersText(name))
        return false;
    // Off Windows, only the reordering marks are refused here.
    if (style != PathStyle::windows)
        return true;
    if (name.find_first_of("<>:\"/\\|?*") != name.npos)
        return false;
    // Windows cannot keep a name ending in a dot or space as given, so such a name is refused
    // rather than created under another spelling.
    if (name.back() == '.' || name.back() == ' ')
        return false;
    return !windowsDeviceName(name);
}

} // namespace

std::string protectedPath(std::string_view picturePath) {
    return std::string(picturePath) + std::string(protectedSuffix);
}

// The suffix is tested on the base name alone, so the folder part never counts. "a/photo.png.rzv"
// gives "a/photo.png", while "a/.rzv" (the base is no longer than the suffix) gives
// "a/.rzv.restored".
std::string legacyRestoredPath(std::string_view path, PathStyle style) {
    const std::string_view base = baseName(path, style);
    if (base.size() > protectedSuffix.size() && base.ends_with(protectedSuffix))
        return std::string(path.substr(0, path.size() - protectedSuffix.size()));
    return std::string(path) + ".restored";
}

std::string_view storedNameFor(std::string_view picturePath, PathStyle style) {
    return baseName(picturePath, style);
}

std::string safeRestoredName(std::string_view stored, std::string_view inputPath,
                             PathStyle style) {
    // usableStoredName() falls back to the input's name on its own rules; an
    // empty stored name asks it for that fallback alone.
    if (std::string name = protect::strong::usableStoredName(stored, inputPath);
        safeOn(name, style))
        return name;
    // Second try, with an empty stored name, so only the input path's own name is used.
    if (std::string name = protect::strong::usableStoredName("", inputPath); safeOn(name, style))
        return name;
    return "restored";
}

// The folder keeps its separator, so the plain join is a path. With "C:\pics\x.rzv" and stored
// "photo.png" under Windows style, the result is "C:\pics\photo.png".
std::string strongRestoredPath(std::string_view protectedPath, std::string_view stored,
                               PathStyle style) {
    return std::string(folderOf(protectedPath, style)) +
           safeRestoredName(stored, protectedPath, style);
}

} // namespace rozorav::jobs
