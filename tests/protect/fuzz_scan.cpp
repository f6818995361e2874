// Fuzz target: the separator search. findOccurrences, and SeparatorScanner fed
// whole or in chunks with either method, must find exactly what a naive
// byte-by-byte search finds.
//
// Input: needle length (1 byte); occurrence limit (1 byte, 0 for none); the
// number c of chunk sizes (1 byte, taken modulo 8) and c chunk sizes (1 byte
// each, used in turn); the needle; the haystack (all that is left). A field
// cut short by the end of the input is just shorter.
#include "fuzz_input.h"
#include "separator_scan.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

using rozorav::protect::findOccurrences;
using rozorav::protect::SeparatorScanner;
using Bytes = std::span<const uint8_t>;
using Method = SeparatorScanner::Method;

using fuzz::InputReader;

std::vector<uint64_t> naiveOccurrences(Bytes haystack, Bytes needle, uint64_t limit) {
    std::vector<uint64_t> found;
    if (needle.empty())
        return found;
    for (size_t i = 0; i + needle.size() <= haystack.size() && found.size() < limit; ++i)
        if (std::equal(needle.begin(), needle.end(), haystack.begin() + i))
            found.push_back(i);
    return found;
}

// Feeds the haystack in chunks of the given sizes, in turn, empty chunks
// included; with no non-zero size, as one chunk followed by an empty one.
std::vector<uint64_t> scanInChunks(Bytes haystack, Bytes needle, uint64_t limit, Method method,
                                   Bytes sizes) {
    SeparatorScanner scanner(needle, limit, method);
    const bool progresses = std::any_of(sizes.begin(), sizes.end(), [](uint8_t s) { return s; });
    for (size_t at = 0, turn = 0; at < haystack.size(); ++turn) {
        const size_t wanted = progresses ? sizes[turn % sizes.size()] : haystack.size();
        const size_t size = std::min(wanted, haystack.size() - at);
        scanner.feed(haystack.subspan(at, size));
        at += size;
    }
    scanner.feed({});
    if (scanner.bytesFed() != haystack.size() ||
        scanner.full() != (scanner.occurrences().size() >= limit))
        std::abort();
    return scanner.occurrences();
}

std::vector<uint64_t> scanWhole(Bytes haystack, Bytes needle, uint64_t limit, Method method) {
    SeparatorScanner scanner(needle, limit, method);
    scanner.feed(haystack);
    return scanner.occurrences();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    InputReader input({data, size});
    const size_t needleLength = input.byte();
    const uint8_t limitByte = input.byte();
    const uint64_t limit = limitByte == 0 ? UINT64_MAX : limitByte;
    const Bytes sizes = input.take(input.byte() % 8);
    const Bytes needle = input.take(needleLength);
    const Bytes haystack = input.rest();

    const std::vector<uint64_t> expected = naiveOccurrences(haystack, needle, limit);
    if (findOccurrences(haystack, needle, limit) != expected)
        std::abort();
    for (Method method : {Method::fastest, Method::portable})
        if (scanWhole(haystack, needle, limit, method) != expected ||
            scanInChunks(haystack, needle, limit, method, sizes) != expected)
            std::abort();
    return 0;
}
