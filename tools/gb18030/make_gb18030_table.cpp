// Writes runtime/gb18030_table.inc from glibc's GB18030 converter, so that the
// program's own GB18030 conversion (for Windows, which lacks the code page)
// gives exactly the bytes Linux gives. Run by hand on Linux after a glibc
// change, and commit its output:
//   cmake --build build --target make_gb18030_table
//   build/tools/gb18030/make_gb18030_table > runtime/gb18030_table.inc
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iconv.h>
#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<std::string> convert(iconv_t cd, const std::string &in) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    char *src = const_cast<char *>(in.data());
    size_t srcLeft = in.size();
    char *dst = buffer;
    size_t dstLeft = sizeof buffer;
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != 0 || srcLeft != 0)
        return std::nullopt;
    return std::string(buffer, dst);
}

std::string utf32(uint32_t codePoint) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>(codePoint >> (8 * (3 - i)));
    return s;
}

uint32_t fromUtf32(const std::string &s) {
    uint32_t c = 0;
    for (unsigned char b : s)
        c = c << 8 | b;
    return c;
}

constexpr int kTrails = 190;
unsigned trailAt(int index) {
    return index < 0x3F ? 0x40u + index : 0x41u + index;
}

struct Run {
    uint32_t linear, codePoint, length;
};

// A two-byte code and its character.
struct CodeAndPoint {
    uint32_t code, codePoint;
};

std::string fourByteCode(uint32_t linear) {
    std::string s(4, '\0');
    s[3] = static_cast<char>(0x30 + linear % 10);
    linear /= 10;
    s[2] = static_cast<char>(0x81 + linear % 126);
    linear /= 126;
    s[1] = static_cast<char>(0x30 + linear % 10);
    s[0] = static_cast<char>(0x81 + linear / 10);
    return s;
}

uint32_t packed(const std::string &bytes) {
    uint32_t v = 0;
    for (unsigned char b : bytes)
        v = v << 8 | b;
    return v;
}

} // namespace

int main() {
    iconv_t decode = iconv_open("UTF-32BE", "GB18030");
    iconv_t encode = iconv_open("GB18030", "UTF-32BE");
    if (decode == reinterpret_cast<iconv_t>(-1) || encode == reinterpret_cast<iconv_t>(-1)) {
        std::perror("iconv_open");
        return 1;
    }
    int failures = 0;
    std::vector<CodeAndPoint> beyondBmp; // two-byte codes of characters beyond the BMP

    // Two-byte codes as glibc decodes them; each must encode back to itself.
    std::vector<uint32_t> twoByte(126 * kTrails, 0);
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
        for (int t = 0; t < kTrails; ++t) {
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trailAt(t))};
            const auto decoded = convert(decode, bytes);
            if (!decoded)
                continue;
            const uint32_t c = fromUtf32(*decoded);
            if (convert(encode, utf32(c)) != bytes) {
                std::fprintf(stderr, "%02X%02X is read as U+%04X, written otherwise\n", lead,
                             trailAt(t), c);
                ++failures;
                continue;
            }
            if (c > 0xFFFF) {
                beyondBmp.push_back({packed(bytes), c});
                continue;
            }
            twoByte[static_cast<size_t>((lead - 0x81) * kTrails + t)] = c;
        }

    // Every other BMP code point: its four-byte code's linear number, in runs.
    std::vector<Run> runs;
    for (uint32_t c = 0x80; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const auto bytes = convert(encode, utf32(c));
        if (!bytes)
            continue; // written by no code: the conversion refuses it
        if (bytes->size() != 4)
            continue;
        const auto b = [&](int i) { return static_cast<unsigned char>((*bytes)[i]); };
        const uint32_t linear =
            (((b(0) - 0x81u) * 10 + (b(1) - 0x30u)) * 126 + (b(2) - 0x81u)) * 10 + (b(3) - 0x30u);
        if (convert(decode, *bytes) != utf32(c)) {
            std::fprintf(stderr, "U+%04X does not round trip\n", c);
            ++failures;
            continue;
        }
        if (!runs.empty() && runs.back().linear + runs.back().length == linear &&
            runs.back().codePoint + runs.back().length == c)
            ++runs.back().length;
        else
            runs.push_back({linear, c, 1});
    }
    // Four-byte codes of the BMP that glibc reads but that no run holds.
    const uint32_t kSupplementaryStart = 189000; // 90 30 81 30
    for (uint32_t linear = 0; linear < kSupplementaryStart; ++linear) {
        const auto decoded = convert(decode, fourByteCode(linear));
        bool inRun = false;
        for (const Run &r : runs)
            inRun = inRun || (linear >= r.linear && linear < r.linear + r.length);
        if (decoded && !inRun) {
            std::fprintf(stderr, "linear %u is read but not written\n", linear);
            ++failures;
        }
        if (!decoded && inRun) {
            std::fprintf(stderr, "linear %u is written but not read\n", linear);
            ++failures;
        }
    }
    // Beyond the BMP the codes run linearly from 90 30 81 30; checked, not stored.
    for (uint32_t c = 0x10000; c <= 0x10FFFF; ++c) {
        const std::string code = fourByteCode(kSupplementaryStart + (c - 0x10000));
        bool twoByteCode = false;
        for (const CodeAndPoint &b : beyondBmp)
            twoByteCode = twoByteCode || b.codePoint == c;
        const auto written = convert(encode, utf32(c));
        if ((!twoByteCode && written != code) || convert(decode, code) != utf32(c)) {
            std::fprintf(stderr, "U+%X is not at its linear four-byte code\n", c);
            ++failures;
        }
    }
    if (failures != 0)
        return 1;

    std::printf("// Generated by tools/gb18030/make_gb18030_table.cpp from glibc's GB18030\n"
                "// converter; do not edit.\n\n");
    std::printf("// Two-byte codes, lead 0x81..0xFE times trail 0x40..0x7E, 0x80..0xFE\n"
                "// (190 a lead): the code point, or 0 where the code is not defined.\n");
    std::printf("inline constexpr uint16_t kTwoByteCodePoints[%zu] = {", twoByte.size());
    for (size_t i = 0; i < twoByte.size(); ++i)
        std::printf("%s0x%04X,", i % 12 == 0 ? "\n    " : " ", twoByte[i]);
    std::printf("\n};\n\n");
    std::printf("// The BMP's other code points in four-byte codes: runs of consecutive code\n"
                "// points with consecutive linear numbers (81 30 81 30 is number 0).\n");
    std::printf("inline constexpr FourByteRun kFourByteRuns[%zu] = {\n", runs.size());
    for (const Run &r : runs)
        std::printf("    {%u, 0x%04X, %u},\n", r.linear, r.codePoint, r.length);
    std::printf("};\n\n");
    std::printf("// Two-byte codes of characters beyond the BMP, read and written so (their\n"
                "// linear four-byte codes are read as them too).\n");
    std::printf("inline constexpr TwoByteBeyondBmp kTwoByteBeyondBmp[%zu] = {\n", beyondBmp.size());
    for (const CodeAndPoint &o : beyondBmp)
        std::printf("    {0x%X, 0x%X},\n", o.code, o.codePoint);
    std::printf("};\n");
    iconv_close(decode);
    iconv_close(encode);
    return 0;
}
