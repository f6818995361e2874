/*
 * Builds the progress line in UTF-8, where each character's columns can be counted, and converts
 * it to the terminal's encoding only at the end. decode() and columnsOf() give each character's
 * width; headFitting() and tailFitting() keep a start or an end within a column budget.
 * progressLine() formats the figures, joins them with the localized separator, and then tries ever
 * barer forms until one fits.
 */
#include "progress_line.h"

#include "gbk.h"
#include "platform.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace rozorav::cli {

namespace {

struct Decoded {
    char32_t code;
    size_t length; // bytes
};

// One character of `text` from its start; an invalid byte counts alone.
Decoded decode(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    size_t length = lead < 0x80         ? 1
                    : lead >> 5 == 0x6  ? 2
                    : lead >> 4 == 0xE  ? 3
                    : lead >> 3 == 0x1E ? 4
                                        : 0;
    // An unknown lead byte, a stray continuation byte or a sequence cut off by the text's end
    // gives U+FFFD and a length of one, so every caller's loop still advances.
    if (length == 0 || length > text.size())
        return {0xFFFD, 1};
    // The mask 0x7F >> length keeps a lead's payload bits: lead 0xE4 has length 3, and masking
    // with 0x0F gives 0x4, after which each continuation byte adds six more bits.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return {0xFFFD, 1};
        code = code << 6 | (byte(i) & 0x3F);
    }
    return {code, length};
}

int columnsOf(char32_t c) {
    // These ranges count as zero columns and the wide ranges below as two; everything else counts
    // as one, including the U+FFFD that an invalid byte decodes to.
    if ((c >= 0x300 && c <= 0x36F) || (c >= 0x200B && c <= 0x200F) || c == 0xFE0F)
        return 0;
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
                      (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
                      (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
                      (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
}

// The line is put together in UTF-8, where widths can be counted, and
// turned into the terminal's encoding at the end.
std::string toUtf8(std::string_view text) {
    // If a conversion fails, the text is passed through unchanged rather than lost.
    return gbk::convert(text, textEncoding(), "UTF-8").value_or(std::string(text));
}

std::string fromUtf8(std::string_view text) {
    return gbk::convert(text, "UTF-8", textEncoding()).value_or(std::string(text));
}

// The longest start of `utf8` that takes at most `room` columns.
std::string_view headFitting(std::string_view utf8, int room) {
    size_t at = 0;
    for (int used = 0; at < utf8.size();) {
        const Decoded d = decode(utf8.substr(at));
        used += columnsOf(d.code);
        // Stops before the character that would overflow, so a wide character at the limit is
        // dropped whole and never split.
        if (used > room)
            break;
        at += d.length;
    }
    return utf8.substr(0, at);
}

// The longest end of `utf8` that takes at most `room` columns.
std::string_view tailFitting(std::string_view utf8, int room) {
    std::vector<size_t> starts;
    // UTF-8 cannot be decoded backwards here, so each character's start is recorded first. Widths
    // are then summed from the end: with room 3, "ab中" keeps "b中".
    for (size_t at = 0; at < utf8.size(); at += decode(utf8.substr(at)).length)
        starts.push_back(at);
    int used = 0;
    size_t from = utf8.size();
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
        used += columnsOf(decode(utf8.substr(*it)).code);
        if (used > room)
            break;
        from = *it;
    }
    return utf8.substr(from);
}

std::string mebibytes(uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

std::string clock(uint64_t seconds) {
    char text[32];
    // From one hour on the form is H:MM:SS, so 3725 gives 1:02:05. Below an hour it is M:SS, so 75
    // gives 1:15.
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                      static_cast<unsigned long long>(seconds / 3600),
                      static_cast<unsigned long long>(seconds / 60 % 60),
                      static_cast<unsigned long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%llu:%02llu",
                      static_cast<unsigned long long>(seconds / 60),
                      static_cast<unsigned long long>(seconds % 60));
    return text;
}

// message() in UTF-8, its arguments (UTF-8 too) put in after the conversion.
std::string utf8Message(Language language, Text what,
                        std::initializer_list<std::string_view> args = {}) {
    // The holes come back as they were, to be filled here.
    std::string text = toUtf8(message(language, what, {"{}", "{}", "{}", "{}"}));
    size_t at = 0;
    for (std::string_view arg : args) {
        // Each argument fills the next "{}" after the one before it, and at then skips the
        // inserted text, so braces inside an argument are never filled. Arguments beyond the holes
        // are dropped.
        at = text.find("{}", at);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, arg);
        at += arg.size();
    }
    return text;
}

} // namespace

int displayWidth(std::string_view utf8) {
    int width = 0;
    for (size_t at = 0; at < utf8.size();) {
        const Decoded d = decode(utf8.substr(at));
        width += columnsOf(d.code);
        at += d.length;
    }
    return width;
}

std::string fitToColumns(std::string_view text, int columns) {
    return fromUtf8(headFitting(toUtf8(text), std::max(columns - 1, 0)));
}

std::string progressLine(Language language, const ProgressFigures &figures, int columns) {
    const int room = std::max(columns - 1, 0);
    const std::string done = mebibytes(figures.done);
    const double rate =
        figures.seconds > 0 ? static_cast<double>(figures.done) / figures.seconds : 0;
    std::string percent, amounts, left;
    if (figures.total) {
        const uint64_t total = *figures.total;
        // The result is floored and capped at 100: 45 done of 100 gives 45, more done than the
        // total counts as the total, and a zero total shows 100%.
        const uint64_t hundredths =
            total == 0 ? 100 : std::min<uint64_t>(figures.done, total) * 100 / total;
        percent = std::to_string(hundredths) + "%";
        amounts = utf8Message(language, Text::progressOf, {done, mebibytes(total)});
        // The time left is the remaining bytes divided by the rate, rounded to the nearest second.
        // It is shown only once bytes and time give a positive rate.
        if (rate > 0)
            left = utf8Message(
                language, Text::progressLeft,
                {clock(static_cast<uint64_t>(
                    static_cast<double>(total - std::min(figures.done, total)) / rate + 0.5))});
    } else {
        amounts = utf8Message(language, Text::progressDone, {done});
    }
    const std::string speed = mebibytes(static_cast<uint64_t>(rate)) + " MiB/s";
    const std::string separator = utf8Message(language, Text::progressSeparator);
    const auto join = [&](std::initializer_list<const std::string *> parts) {
        std::string joined;
        for (const std::string *part : parts)
            if (!part->empty())
                joined += (joined.empty() ? "" : separator) + *part;
        return joined;
    };
    // From the fullest to the barest, each without the name and with it.
    const std::string figureSets[] = {
        join({&percent, &amounts, &speed, &left}),
        join({&percent, &amounts, &left}),
        join({&percent, &left}),
    };
    const std::string tool = "rozorav-cli: ";
    const std::string name = toUtf8(figures.name);
    const std::string ellipsis = "…";
    constexpr int kShortestName = 6;
    // For each figure set, from fullest to barest, the line is tried with the tool's prefix, then
    // without it, then with the name's end behind an ellipsis.
    for (const std::string &set : figureSets) {
        const auto named = [&](std::string_view shown) {
            return utf8Message(language, Text::progressFile, {shown, set});
        };
        if (const std::string line = tool + named(name); displayWidth(line) <= room)
            return fromUtf8(line);
        // This is the room left for the name: the full width minus the message with an empty name.
        // With room 40 and a 30-column frame it is 10, and a longer name shows as "…" plus its
        // last 9 columns.
        const int nameRoom = room - displayWidth(named(""));
        if (nameRoom >= displayWidth(name))
            return fromUtf8(named(name));
        if (nameRoom >= kShortestName)
            return fromUtf8(named(
                ellipsis + std::string(tailFitting(name, nameRoom - displayWidth(ellipsis)))));
    }
    // If no set fits alongside a name of at least six columns, the first set that fits alone is
    // used. Failing that, the barest set is cut from its start.
    for (const std::string &set : figureSets)
        if (displayWidth(set) <= room)
            return fromUtf8(set);
    return fromUtf8(headFitting(figureSets[2], room));
}

} // namespace rozorav::cli
