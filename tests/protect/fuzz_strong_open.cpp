// Fuzz target: the strong format's reader (header checks, key unwrap, header
// MAC, chunks, stored name) with Argon2id replaced by a fixed key, so that
// inputs sealed under that key reach every stage. A file that opens must give
// a payload no larger than itself, a stored name within the limit that
// usableStoredName turns into a bare name, and must seal and open again to
// the same payload and name.
//
// Input: one byte (bit 0: open on two threads instead of one), then the file.
#include "strong/stored_name.h"
#include "strong/strong_format.h"

#include "strong_fuzz_key.h"
#include "strong_support.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace rozorav::protect::strong;

Keyring &keyring() {
    static Keyring keys("fuzz", strong_fuzz::fixedKey);
    return keys;
}

struct Result {
    Opened opened;
    std::vector<uint8_t> payload;
};

Result openBytes(std::span<const uint8_t> file, unsigned threads) {
    MemorySource source(file);
    Result result;
    VectorSink sink(result.payload);
    result.opened = open(keyring(), source, sink, strong_support::onThreads(threads));
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const unsigned threads = (data[0] & 1) ? 2 : 1;
    const std::span<const uint8_t> file(data + 1, size - 1);
    const Result result = openBytes(file, threads);
    if (result.opened.error != Error::None) {
        if (message(result.opened.error).empty() || !result.opened.storedName.empty())
            std::abort();
        return 0;
    }
    const std::string &name = result.opened.storedName;
    if (result.payload.size() > file.size() || name.size() > maxStoredNameSize)
        std::abort();
    const std::string usable = usableStoredName(name, "in.rzv");
    if (usable.empty() || usable.find_first_of("/\\") != std::string::npos || usable == "." ||
        usable == "..")
        std::abort();

    MemorySource payload(result.payload);
    std::vector<uint8_t> again;
    VectorSink sink(again);
    if (seal(keyring(), name, payload, sink, strong_support::fastSeal(threads)) != Error::None)
        std::abort();
    const Result back = openBytes(again, threads);
    if (back.opened.error != Error::None || back.opened.storedName != name ||
        back.payload != result.payload)
        std::abort();
    return 0;
}
