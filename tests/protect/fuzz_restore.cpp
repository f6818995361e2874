// Fuzz target: the restore rule. planRestore, restore and RestoreScanner fed in
// chunks must agree with a plain reading of the rule (count every start of the
// separator, overlapping ones included; the password fits when there is
// exactly one and the bytes before it are as many as after it or one more),
// and a protected picture must come back whenever its file holds the
// separator exactly once, which is what RestorableCheck must foretell.
//
// Input: password length (1 byte); the password; the number c of chunk sizes
// (1 byte, taken modulo 8) and c chunk sizes (1 byte each, used in turn); the
// protected bytes (all that is left), which also serve as a picture to
// protect. A field cut short by the end of the input is just shorter.
#include "protected_format.h"

#include "fuzz_input.h"
#include <algorithm>
#include <cstdlib>

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace rozorav::protect;
using Bytes = std::span<const uint8_t>;

using fuzz::InputReader;

std::vector<uint8_t> referenceSeparator(Bytes password) {
    static constexpr uint8_t mark[] = {0x40, 0x23, 0x24, 0x2D, 0x2D, 0x2D, 0x40, 0x23, 0x24};
    std::vector<uint8_t> separator(std::begin(mark), std::end(mark));
    separator.insert(separator.end(), password.begin(), password.end());
    separator.insert(separator.end(), std::begin(mark), std::end(mark));
    return separator;
}

std::vector<size_t> startsOf(Bytes needle, Bytes haystack) {
    std::vector<size_t> starts;
    for (size_t i = 0; i + needle.size() <= haystack.size(); ++i)
        if (std::equal(needle.begin(), needle.end(), haystack.begin() + i))
            starts.push_back(i);
    return starts;
}

std::optional<RestorePlan> referencePlan(Bytes file, Bytes password) {
    const std::vector<uint8_t> separator = referenceSeparator(password);
    const std::vector<size_t> starts = startsOf(separator, file);
    if (starts.size() != 1)
        return std::nullopt;
    const size_t after = starts[0] + separator.size();
    const size_t before = starts[0];
    // The writer puts the longer half, by at most one byte, before the separator.
    if (before != file.size() - after && before != file.size() - after + 1)
        return std::nullopt;
    return RestorePlan{{0, starts[0]}, {after, file.size() - after}};
}

std::vector<uint8_t> join(std::initializer_list<Bytes> parts) {
    std::vector<uint8_t> out;
    for (Bytes part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Feeds the file in chunks of the given sizes, in turn, empty chunks included
// (with no non-zero size, as one chunk). 'untilDecided': stops feeding once the
// outcome is known, as the command-line tool does.
std::optional<RestorePlan> restoreInChunks(Bytes file, std::string_view password, Bytes sizes,
                                           bool untilDecided) {
    RestoreScanner scanner(password);
    const bool progresses = std::any_of(sizes.begin(), sizes.end(), [](uint8_t s) { return s; });
    for (size_t at = 0, turn = 0; at < file.size() && !(untilDecided && scanner.decided());
         ++turn) {
        const size_t wanted = progresses ? sizes[turn % sizes.size()] : file.size();
        const size_t size = std::min(wanted, file.size() - at);
        scanner.feed(file.subspan(at, size));
        at += size;
    }
    return scanner.finish();
}

void checkRestore(Bytes file, Bytes password, Bytes sizes) {
    const std::string_view pw(reinterpret_cast<const char *>(password.data()), password.size());
    const std::optional<RestorePlan> expected = referencePlan(file, password);
    if (planRestore(file, pw) != expected)
        std::abort();
    for (bool untilDecided : {false, true})
        if (restoreInChunks(file, pw, sizes, untilDecided) != expected)
            std::abort();
    const auto picture = restore(file, pw);
    if (picture.has_value() != expected.has_value())
        std::abort();
    if (picture && *picture != join({file.subspan(expected->second.offset),
                                     file.first(expected->first.length)}))
        std::abort();
}

// The check made before protecting, fed in chunks as for the restore.
bool restorableInChunks(Bytes picture, std::string_view password, Bytes sizes) {
    RestorableCheck check(picture.size(), password);
    const bool progresses = std::any_of(sizes.begin(), sizes.end(), [](uint8_t s) { return s; });
    for (size_t at = 0, turn = 0; at < picture.size() && !check.decided(); ++turn) {
        const size_t wanted = progresses ? sizes[turn % sizes.size()] : picture.size();
        const size_t size = std::min(wanted, picture.size() - at);
        check.feed(picture.subspan(at, size));
        at += size;
    }
    return check.restorable();
}

void checkRoundTrip(Bytes picture, Bytes password, Bytes sizes) {
    const std::string_view pw(reinterpret_cast<const char *>(password.data()), password.size());
    const size_t head = picture.size() / 2;
    const std::vector<uint8_t> separator = referenceSeparator(password);
    const std::vector<uint8_t> file = protect(picture, pw);
    if (file != join({picture.subspan(head), separator, picture.first(head)}))
        std::abort();
    // The picture's own bytes, or its ends next to the separator, may form more
    // occurrences; then, and only then, it does not come back.
    const bool once = startsOf(separator, file).size() == 1;
    const auto back = restore(file, pw);
    if (back.has_value() != once ||
        (back && !std::equal(back->begin(), back->end(), picture.begin(), picture.end())))
        std::abort();
    if (restorable(picture, pw) != once || restorableInChunks(picture, pw, sizes) != once)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    InputReader input({data, size});
    const Bytes password = input.take(input.byte());
    const Bytes sizes = input.take(input.byte() % 8);
    const Bytes bytes = input.rest();
    checkRestore(bytes, password, sizes);
    checkRoundTrip(bytes, password, sizes);
    return 0;
}
