/*
 * Converts text between GBK and UTF-8, or between GBK and the current locale's encoding, through
 * iconv. Any input that iconv cannot convert exactly gives nullopt rather than a lossy result.
 */
#include "gbk.h"

#include <cerrno>
#include <iconv.h>
#include <langinfo.h>

namespace rozorav::gbk {

std::optional<std::string> convert(std::string_view input, const char *from, const char *to) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // Starts at twice the input plus 16 bytes, and doubles whenever iconv runs out of room.
    std::string out(input.size() * 2 + 16, '\0');
    char *in = const_cast<char *>(input.data());
    size_t inLeft = input.size();
    size_t used = 0;
    bool ok = true;
    bool flushed = false;
    while (!flushed) {
        char *dst = out.data() + used;
        size_t outLeft = out.size() - used;
        // Once the input is used up, one call with no input flushes any shift state.
        const bool flushing = inLeft == 0;
        size_t r = flushing ? iconv(cd, nullptr, nullptr, &dst, &outLeft)
                            : iconv(cd, &in, &inLeft, &dst, &outLeft);
        used = out.size() - outLeft;
        // iconv has already advanced the input and the output for what it converted, and 'used'
        // keeps that count, so after the resize the loop resumes where it stopped.
        if (r == static_cast<size_t>(-1) && errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // -1: invalid, truncated or unconvertible input. Above 0: glibc's count
        // of irreversible conversions, which would be silent replacements.
        if (r != 0) {
            ok = false;
            break;
        }
        // The loop ends only after the flush call itself has succeeded; empty input goes straight
        // to that call.
        flushed = flushing;
    }
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    out.resize(used);
    return out;
}

std::optional<std::string> fromUtf8(std::string_view utf8) { return convert(utf8, "UTF-8", "GBK"); }

std::optional<std::string> toUtf8(std::string_view gbkBytes) { return convert(gbkBytes, "GBK", "UTF-8"); }

std::optional<std::string> fromLocale(std::string_view text) {
    // CODESET names the encoding of the current LC_CTYPE locale, as set by setlocale.
    return convert(text, nl_langinfo(CODESET), "GBK");
}

std::optional<std::string> toLocale(std::string_view gbkBytes) {
    return convert(gbkBytes, "GBK", nl_langinfo(CODESET));
}

} // namespace rozorav::gbk
