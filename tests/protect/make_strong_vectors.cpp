// Writes the strong format's test vectors (vectors/strong/) and the seed
// corpus of its fuzz target (corpus/strong_open/). Run by hand when the set
// changes: make_strong_vectors <vectors folder> <corpus folder>. A file that
// is already there is kept as it is (its bytes are random, and other readers
// and the format's document quote them); only new cases are written, and a
// case made from another starts from the folder's bytes. The vectors use
// libsodium's minimum costs so that the suite reads them fast.
#include "strong/chunk_stream.h"
#include "strong/header.h"
#include "strong/strong_format.h"

#include "strong_fuzz_key.h"
#include "strong_support.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace rozorav::protect::strong;
using strong_support::pattern;
using strong_support::withStreamPrefix;
using Bytes = std::vector<uint8_t>;

// A case that must open: the password its keyring is made from, the stored name, and the length of
// the pattern payload.
struct Good {
    std::string password;
    std::string name;
    size_t payloadSize;
};

// The keyring must be the one made from g.password; the caller pairs them, latin with the "correct
// horse" cases and han with the Chinese one.
Bytes sealGood(Keyring &keyring, const Good &g) {
    return strong_support::sealed(keyring, g.name, pattern(g.payloadSize));
}

Bytes contentOf(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sealed bytes of a vector file: what follows the line "--".
Bytes sealedPart(const Bytes &vector) {
    static const std::string mark = "\n--\n";
    const auto at = std::search(vector.begin(), vector.end(), mark.begin(), mark.end());
    if (at == vector.end())
        throw std::runtime_error("a vector without its \"--\" line");
    return Bytes(at + std::ptrdiff_t(mark.size()), vector.end());
}

// Writes the case unless the folder has it; returns the sealed bytes the
// folder holds for it.
Bytes writeVector(const std::filesystem::path &dir, const std::string &file, const Good &g,
                  const std::string &expect, const Bytes &bytes, const std::string &about) {
    const std::filesystem::path path = dir / (file + ".vec");
    // An existing vector wins, and its stored bytes are returned, so cases derived from it (wrong
    // password, damaged headers, cut chunks) keep matching the folder rather than a fresh seal.
    if (std::filesystem::exists(path))
        return sealedPart(contentOf(path));
    std::ofstream out(path, std::ios::binary);
    out << "# " << about << "\n"
        << "password: " << g.password << "\n"
        << "expect: " << expect << "\n";
    // Only cases that open record their name and payload; failing cases give just the password and
    // the expected error.
    if (expect == "None")
        out << "name: " << g.name << "\n"
            << "payload: pattern " << g.payloadSize << "\n";
    out << "--\n";
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}

// Corpus seeds have no text part but follow the same rule: a file already present is never
// rewritten.
void writeRaw(const std::filesystem::path &file, const Bytes &bytes) {
    if (std::filesystem::exists(file))
        return;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// Recomputes the unkeyed BLAKE2b over the bytes before hashAt into the hashSize bytes at hashAt,
// so an edited header passes the hash check and the expected error comes from the edited field
// itself.
void rehash(Bytes &file) {
    crypto_generichash(file.data() + hashAt, hashSize, file.data(), hashAt, nullptr, 0);
}
} // namespace

int main(int argc, char **argv) {
    // A failed sodium_init also ends with the usage line and exit code 2.
    if (argc != 3 || sodium_init() < 0) {
        std::fprintf(stderr, "usage: make_strong_vectors <vectors folder> <corpus folder>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1], corpus = argv[2];
    std::filesystem::create_directories(dir);
    std::filesystem::create_directories(corpus);

    const Good plain{"correct horse", "photo.jpg", 0};
    const Good chinese{"密码 123", "图片.png", 300};
    // The stream holds the 2-byte name length, the name and the payload: 2 + 9 ("photo.jpg") + (2
    // × chunkSize − 11) = 2 × chunkSize, exactly two chunks; oneFull does the same for one.
    const Good twoFull{"correct horse", "photo.jpg", 2 * chunkSize - 11};
    Keyring latin(plain.password);
    Keyring han(chinese.password);

    writeVector(dir, "good_empty_payload", plain, "None", sealGood(latin, plain),
                "an empty payload still has one (last) chunk");
    const Good one{"correct horse", "photo.jpg", 1};
    writeVector(dir, "good_one_byte", one, "None", sealGood(latin, one), "one payload byte");
    // Kept, because wrong_password is these very bytes opened under another password.
    const Bytes chineseFile = writeVector(dir, "good_chinese_password_and_name", chinese, "None",
                                          sealGood(han, chinese), "a UTF-8 password and name");
    const Good noName{"correct horse", "", 5};
    writeVector(dir, "good_empty_name", noName, "None", sealGood(latin, noName),
                "an empty stored name is valid; the reader falls back to the input's name");
    const Good shortLast{"correct horse", "photo.jpg", 70000};
    writeVector(dir, "good_two_chunks_short_last", shortLast, "None", sealGood(latin, shortLast),
                "two chunks, the last one short");
    const Bytes full =
        writeVector(dir, "good_two_full_chunks", twoFull, "None", sealGood(latin, twoFull),
                    "the stream fills two chunks exactly: the second, full, is the last");
    const Good oneFull{"correct horse", "photo.jpg", chunkSize - 11};
    const Bytes fullOne =
        writeVector(dir, "good_one_full_chunk", oneFull, "None", sealGood(latin, oneFull),
                    "the stream fills one chunk exactly");
    const Good small{"correct horse", "photo.jpg", 1000};
    const Bytes smallFile = writeVector(dir, "good_small", small, "None", sealGood(latin, small),
                                        "the file that the damaged header vectors start from");

    // The name and size are never written for it, since only cases expecting None record them.
    const Good wrong{"密码 124", "", 0};
    writeVector(dir, "wrong_password", wrong, "WrongPassword", chineseFile,
                "good_chinese_password_and_name opened with another password");
    const std::string legacy = "DEF@#$---@#$pw@#$---@#$ABC";
    writeVector(dir, "not_this_format", plain, "NotThisFormat", Bytes(legacy.begin(), legacy.end()),
                "a legacy protected file");

    // The hash is not recomputed, yet the expected error is UnsupportedVersion rather than
    // HeaderHashMismatch.
    Bytes b = smallFile;
    b[versionAt] = 2;
    writeVector(dir, "unsupported_version", plain, "UnsupportedVersion", b,
                "good_small with version byte 2");
    b = smallFile;
    // Without a rehash, one flipped salt bit leaves the stored header hash wrong.
    b[saltAt] ^= 1;
    writeVector(dir, "header_hash_mismatch", plain, "HeaderHashMismatch", b,
                "good_small with a salt bit flipped");
    b = smallFile;
    b[macAt + 31] ^= 0x80;
    writeVector(dir, "header_mac_mismatch", plain, "HeaderMacMismatch", b,
                "good_small with a header MAC bit flipped");
    b = smallFile;
    // The memory field is little-endian: 0x40 in its third byte gives 0x40 << 16 = 0x00400000 KiB.
    b[memoryAt + 2] = 0x40; // 4 GiB = 0x00400000 KiB
    b[memoryAt] = b[memoryAt + 1] = b[memoryAt + 3] = 0;
    rehash(b);
    writeVector(dir, "costs_over_cap", plain, "KdfParamsOutOfRange", b,
                "good_small asking for 4 GiB, its header hash recomputed");
    b = smallFile;
    // 500 bytes past the header lies inside good_small's single chunk, which carries 1000 payload
    // bytes.
    b[headerSize + 500] ^= 1;
    writeVector(dir, "chunk_damaged", plain, "ChunkAuthenticationFailed", b,
                "good_small with a bit flipped in its chunk");
    b = full;
    // Both chunks are sealedChunkSize long because the stream fills two chunks exactly, so the
    // swap keeps every length and only the order changes.
    std::swap_ranges(b.begin() + headerSize, b.begin() + headerSize + sealedChunkSize,
                     b.begin() + headerSize + sealedChunkSize);
    writeVector(dir, "chunks_swapped", plain, "ChunkAuthenticationFailed", b,
                "the two chunks of good_two_full_chunks swapped");
    b = full;
    // Cutting exactly at a chunk boundary drops the last chunk, which must be reported as
    // Truncated, not taken as a complete file.
    b.resize(headerSize + sealedChunkSize);
    writeVector(dir, "truncated_at_chunk_boundary", plain, "Truncated", b,
                "good_two_full_chunks without its last chunk");
    b = smallFile;
    b.resize(100);
    writeVector(dir, "truncated_header", plain, "Truncated", b,
                "the first 100 bytes of good_small");
    b = fullOne;
    // A full chunk followed by one byte gives TrailingBytes; the same byte after good_small's
    // short chunk below is expected as ChunkAuthenticationFailed instead.
    b.push_back(0);
    writeVector(dir, "trailing_byte", plain, "TrailingBytes", b,
                "good_one_full_chunk with a zero byte appended");
    // 0xD0, 0x07 read little-endian is 0x07D0 = 2000, over the limit.
    writeVector(dir, "name_length_over_1024", plain, "BadStoredName",
                withStreamPrefix(latin, {0xD0, 0x07}, pattern(10)),
                "an authentic stream whose name length field says 2000");
    // The length field 50, 0 claims 50 name bytes, but only 'a' and 'b' follow.
    writeVector(dir, "name_longer_than_stream", plain, "BadStoredName",
                withStreamPrefix(latin, {50, 0, 'a', 'b'}, {}),
                "an authentic stream of 4 bytes whose name length field says 50");

    b = smallFile;
    // Only the lowest byte of the memory field changes; the other three keep good_small's values.
    b[memoryAt] = 4;
    rehash(b);
    writeVector(dir, "costs_below_minimum", plain, "KdfParamsBelowMinimum", b,
                "good_small asking for 4 KiB of memory, its header hash recomputed");
    b = smallFile;
    b.resize(magicSize);
    writeVector(dir, "magic_only", plain, "Truncated", b, "the first 8 bytes of good_small");
    b = smallFile;
    // 15 bytes after the header are fewer than a 16-byte tag, so Truncated is expected; the
    // 500-byte cut that follows expects an authentication failure instead.
    b.resize(headerSize + 15);
    writeVector(dir, "last_piece_under_16_bytes", plain, "Truncated", b,
                "good_small cut 15 bytes into its chunk: less than a tag");
    b = smallFile;
    b.resize(headerSize + 500);
    writeVector(dir, "cut_inside_chunk", plain, "ChunkAuthenticationFailed", b,
                "good_small cut 500 bytes into its chunk");
    b = smallFile;
    b.push_back(0);
    writeVector(dir, "trailing_byte_after_short_chunk", plain, "ChunkAuthenticationFailed", b,
                "good_small, whose one chunk is short, with a zero byte appended");
    const Good longestName{"correct horse", std::string(maxStoredNameSize, 'n'), 10};
    writeVector(dir, "good_name_1024_bytes", longestName, "None", sealGood(latin, longestName),
                "the longest name that may be stored");
    // Little-endian length 1025 = 0x0401, stored as 0x01, 0x04, followed by exactly 1025 'n'
    // bytes.
    Bytes over{uint8_t(maxStoredNameSize + 1), uint8_t((maxStoredNameSize + 1) >> 8)};
    over.resize(over.size() + maxStoredNameSize + 1, 'n');
    writeVector(dir, "name_length_1025", plain, "BadStoredName",
                withStreamPrefix(latin, over, pattern(10)),
                "an authentic stream holding a name of 1025 bytes and its length field");
    // The stream is authenticated whole before the name is judged.
    b = withStreamPrefix(latin, {0xD0, 0x07}, pattern(2 * chunkSize - 2));
    // The 2-byte prefix plus 2 × chunkSize − 2 payload bytes fill two chunks; only the first
    // remains.
    b.resize(headerSize + sealedChunkSize);
    writeVector(dir, "name_over_1024_last_chunk_missing", plain, "Truncated", b,
                "a stream of two full chunks whose name length field says 2000, cut after "
                "the first chunk");
    // chunkSize + 2 stream bytes make a full chunk and a 2-byte last one; headerSize +
    // sealedChunkSize is the second chunk's first byte, and at() makes a wrong offset throw.
    b = withStreamPrefix(latin, {0xD0, 0x07}, pattern(chunkSize));
    b.at(headerSize + sealedChunkSize) ^= 1;
    writeVector(dir, "name_over_1024_later_chunk_damaged", plain, "ChunkAuthenticationFailed", b,
                "a stream of two chunks whose name length field says 2000, a bit flipped in "
                "the second chunk");

    // Fuzz seeds: sealed under the fuzz target's fixed key.
    Keyring fuzzKeys("fuzz", strong_fuzz::fixedKey);
    const auto seed = [&](const char *name, const std::string &stored, size_t size) {
        // The leading 0 is the fuzz target's option byte, bit 0 clear, so each seed opens on one
        // thread.
        Bytes file{0};
        const Bytes sealedFile = strong_support::sealed(fuzzKeys, stored, pattern(size));
        file.insert(file.end(), sealedFile.begin(), sealedFile.end());
        writeRaw(corpus / name, file);
    };
    seed("empty_payload", "photo.jpg", 0);
    seed("small", "图片.png", 40);
    // With an empty name, the 2-byte length plus 2 × chunkSize − 2 payload bytes fill exactly two
    // chunks.
    seed("two_chunks", "", 2 * chunkSize - 2);
    // Again the zero option byte, followed by a few bytes of the legacy layout that the reader
    // must reject.
    writeRaw(corpus / "legacy", {0, 'D', 'E', '@', '#', '$'});
    return 0;
}
