/*
 * Seals and opens the strong format through memory and checks the sizes and outcomes it must give.
 * Parameter tables drive three suites: round trips at sizes around the chunk and batch limits,
 * damage done to one sealed three-chunk file, and key-derivation costs rewritten into a header
 * whose hash withCosts recomputes. The Damages suite builds its keyring and two sealings of one
 * payload once, and each case damages its own copy. Other tests watch the Keyring's derivations
 * through its counter or through a derivation function passed in, and drive seal and open with
 * sources and sinks that fail after a set number of bytes.
 */
#include "strong/strong_format.h"

#include "strong_support.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace rozorav::protect::strong;
using namespace strong_support;

// Layout figures written out: a 185-byte header, 64 KiB chunks with a 16-byte
// tag, the stream starting with a 2-byte name length.
constexpr size_t kHeader = 185;
constexpr size_t kChunk = 65536;
constexpr size_t kSealedChunk = kChunk + 16;
// kPrefix below counts this name's 9 bytes by hand, so a new name needs a new kPrefix.
const std::string kName = "photo.jpg";
constexpr size_t kPrefix = 2 + 9; // length field + "photo.jpg"

// A derivation that fails the test if it runs: parameters must be refused first.
Error mustNotDerive(std::span<uint8_t>, std::span<const uint8_t>, const Salt &, KdfParams) {
    // ADD_FAILURE rather than an ASSERT, since gtest's fatal assertions only compile in functions
    // returning void.
    ADD_FAILURE() << "derivation ran";
    return Error::OutOfMemory;
}

// One round-trip case: its label, the pattern payload length, and the thread count given to both
// seal and open.
struct RoundTrip {
    const char *name;
    size_t payloadSize;
    unsigned threads;
};

// Found by gtest through argument-dependent lookup, so a failure names the case instead of dumping
// its bytes.
void PrintTo(const RoundTrip &c, std::ostream *os) {
    *os << c.name;
}

class RoundTrips : public testing::TestWithParam<RoundTrip> {};

TEST_P(RoundTrips, PayloadAndNameComeBackAndTheSizeFollowsTheChunks) {
    const RoundTrip &c = GetParam();
    Keyring keyring("correct horse");
    const std::vector<uint8_t> payload = pattern(c.payloadSize);
    const std::vector<uint8_t> file = sealed(keyring, kName, payload, c.threads);

    // Worked sizes: an empty payload gives a stream of 11 bytes in one chunk and a file of 185 +
    // 11 + 16 = 212 bytes; StreamFillsOneChunk gives a stream of 65536 bytes, still one chunk; one
    // more byte needs a second chunk and 16 more tag bytes.
    const size_t stream = kPrefix + c.payloadSize;
    // Ceiling division of the stream into chunks, with at least one chunk.
    const size_t chunks = std::max<size_t>(1, (stream + kChunk - 1) / kChunk);
    EXPECT_EQ(file.size(), kHeader + stream + 16 * chunks);

    const OpenedBytes back = opened(keyring, file, c.threads);
    // Fatal here so that a failed open does not go on to compare name and payload.
    ASSERT_EQ(back.error, Error::None) << message(back.error);
    EXPECT_EQ(back.name, kName);
    // Compared with == instead of EXPECT_EQ so that a mismatch does not print megabytes of
    // payload.
    EXPECT_TRUE(back.payload == payload);
}

// StreamFillsTwoBatches makes a stream of exactly 128 chunks, two full batches of 64, and
// TwoBatchesAndABit needs 131 chunks, so a third batch holds three.
INSTANTIATE_TEST_SUITE_P(
    Sizes, RoundTrips,
    testing::Values(RoundTrip{"Empty", 0, 2}, RoundTrip{"OneByte", 1, 2},
                    RoundTrip{"StreamFillsOneChunk", kChunk - kPrefix, 2},
                    RoundTrip{"StreamOneChunkPlusOneByte", kChunk - kPrefix + 1, 2},
                    RoundTrip{"SeveralChunks", 5 * kChunk + 123, 2},
                    RoundTrip{"SeveralChunksOneThread", 5 * kChunk + 123, 1},
                    // A batch is 2 threads x 32 chunks: these cross batches.
                    RoundTrip{"StreamFillsTwoBatches", 128 * kChunk - kPrefix, 2},
                    RoundTrip{"TwoBatchesAndABit", 130 * kChunk + 7, 2}),
    [](const auto &info) { return std::string(info.param.name); });

// Damage done to a sealed file, with the outcome it must give.
struct Damage {
    const char *name;
    // apply changes the test's own copy in place; otherFile is only read, as a source of chunks
    // sealed for a different file.
    void (*apply)(std::vector<uint8_t> &file, const std::vector<uint8_t> &otherFile);
    Error expected;
};

void PrintTo(const Damage &c, std::ostream *os) {
    *os << c.name;
}

// at() throws std::out_of_range for an offset past the end instead of writing beyond the vector.
void flip(std::vector<uint8_t> &file, size_t at) {
    file.at(at) ^= 0x01;
}

void cutTo(std::vector<uint8_t> &file, size_t size) {
    // A size at or past the end is clamped, so cutTo never lengthens the file.
    file.erase(file.begin() + std::min(size, file.size()), file.end());
}

// The damaged files hold three full chunks, so the last chunk ends on a chunk
// boundary; 'otherFile' is the same payload sealed again with the same password.
class Damages : public testing::TestWithParam<Damage> {
  protected:
    // The payload makes the stream exactly 3 × 65536 bytes, so the file is 185 + 3 × 65552 =
    // 196841 bytes with no partial chunk; other_ seals the same name and payload again with the
    // same keyring.
    static void SetUpTestSuite() {
        keyring_ = new Keyring("correct horse");
        const std::vector<uint8_t> payload = pattern(3 * kChunk - kPrefix);
        good_ = new std::vector<uint8_t>(sealed(*keyring_, kName, payload));
        other_ = new std::vector<uint8_t>(sealed(*keyring_, kName, payload));
    }
    static void TearDownTestSuite() {
        delete good_;
        delete other_;
        delete keyring_;
    }
    // Created in SetUpTestSuite, shared by every case of the suite and freed once in
    // TearDownTestSuite.
    static Keyring *keyring_;
    static std::vector<uint8_t> *good_;
    static std::vector<uint8_t> *other_;
};
Keyring *Damages::keyring_;
std::vector<uint8_t> *Damages::good_;
std::vector<uint8_t> *Damages::other_;

TEST_P(Damages, AreReportedWithTheirCode) {
    // Guards the layout from which every offset in the table below is computed.
    ASSERT_EQ(good_->size(), kHeader + 3 * kSealedChunk);
    // Each case works on a copy, so damage never leaks into the next case through the shared
    // good_.
    std::vector<uint8_t> file = *good_;
    GetParam().apply(file, *other_);
    const OpenedBytes back = opened(*keyring_, file);
    EXPECT_EQ(back.error, GetParam().expected) << message(back.error);
    // A damaged file never hands back the stored name.
    EXPECT_TRUE(back.name.empty());
}

// 185 + 65552 = 65737.
constexpr size_t kChunk1 = kHeader + kSealedChunk; // where the second chunk starts

// Flips of the magic and the version give their own codes; flips of the other header bytes up to
// 120, and of the stored hash at 121, give HeaderHashMismatch, while the MAC at 153 gives its own
// code. One byte off the end leaves a 65551-byte last chunk that is tried and fails
// authentication, whereas a cut on a chunk boundary or with fewer than 16 bytes after the last
// whole chunk is Truncated.
INSTANTIATE_TEST_SUITE_P(
    Table, Damages,
    testing::Values(
        Damage{"MagicByte", [](auto &f, auto &) { flip(f, 3); }, Error::NotThisFormat},
        Damage{"Version", [](auto &f, auto &) { flip(f, 8); }, Error::UnsupportedVersion},
        Damage{"Passes", [](auto &f, auto &) { flip(f, 9); }, Error::HeaderHashMismatch},
        Damage{"Memory", [](auto &f, auto &) { flip(f, 13); }, Error::HeaderHashMismatch},
        Damage{"Salt", [](auto &f, auto &) { flip(f, 17); }, Error::HeaderHashMismatch},
        Damage{"WrapNonce", [](auto &f, auto &) { flip(f, 33); }, Error::HeaderHashMismatch},
        Damage{"WrappedKey", [](auto &f, auto &) { flip(f, 57); }, Error::HeaderHashMismatch},
        Damage{"StreamSalt", [](auto &f, auto &) { flip(f, 105); }, Error::HeaderHashMismatch},
        Damage{"HeaderHash", [](auto &f, auto &) { flip(f, 121); }, Error::HeaderHashMismatch},
        Damage{"HeaderMac", [](auto &f, auto &) { flip(f, 153); }, Error::HeaderMacMismatch},
        Damage{"ChunkByte", [](auto &f, auto &) { flip(f, kChunk1 + 100); },
               Error::ChunkAuthenticationFailed},
        Damage{"ChunkTag", [](auto &f, auto &) { flip(f, kChunk1 + kSealedChunk - 1); },
               Error::ChunkAuthenticationFailed},
        Damage{"HeaderCutShort", [](auto &f, auto &) { cutTo(f, kHeader - 1); }, Error::Truncated},
        Damage{"NoChunkAtAll", [](auto &f, auto &) { cutTo(f, kHeader); }, Error::Truncated},
        Damage{"CutByOneByte", [](auto &f, auto &) { f.pop_back(); },
               Error::ChunkAuthenticationFailed},
        Damage{"CutAtAChunkBoundary", [](auto &f, auto &) { cutTo(f, kHeader + 2 * kSealedChunk); },
               Error::Truncated},
        Damage{"LessThanATagLeft", [](auto &f, auto &) { cutTo(f, kChunk1 + kSealedChunk + 5); },
               Error::Truncated},
        Damage{"TwoChunksSwapped",
               [](auto &f, auto &) {
                   // The first two sealed chunks swapped whole still fail authentication, so a
                   // chunk is not accepted out of its place.
                   std::swap_ranges(f.begin() + kHeader, f.begin() + kChunk1, f.begin() + kChunk1);
               },
               Error::ChunkAuthenticationFailed},
        Damage{"ChunkFromAnotherFile",
               [](auto &f, auto &other) {
                   // The other sealing's chunk at the same index also fails, so a chunk is not
                   // accepted in a file it was not sealed for.
                   std::copy_n(other.begin() + kChunk1, kSealedChunk, f.begin() + kChunk1);
               },
               Error::ChunkAuthenticationFailed},
        Damage{"ByteAppended", [](auto &f, auto &) { f.push_back(0); }, Error::TrailingBytes},
        Damage{"ChunkAppended",
               [](auto &f, auto &other) {
                   // A whole extra sealed chunk after the end gives TrailingBytes, the same
                   // outcome as one appended zero byte.
                   f.insert(f.end(), other.begin() + kChunk1,
                            other.begin() + kChunk1 + kSealedChunk);
               },
               Error::TrailingBytes}),
    [](const auto &info) { return std::string(info.param.name); });

// A name length over the limit sits in the first chunk; on one thread a batch
// is 32 chunks, so chunk 36 is opened only after the name has been seen.
TEST(StrongFormat, ANameOver1024IsJudgedOnlyOnceEveryChunkHasOpened) {
    Keyring keyring("correct horse");
    const std::vector<uint8_t> file =
        withStreamPrefix(keyring, {0xD0, 0x07}, pattern(40 * kChunk - 2)); // 40 full chunks
    ASSERT_EQ(file.size(), kHeader + 40 * kSealedChunk);
    std::vector<uint8_t> damaged = file;
    // Byte 5 of chunk 36 counted from zero, which one thread reaches only in the second batch of
    // 32.
    flip(damaged, kHeader + 36 * kSealedChunk + 5);
    std::vector<uint8_t> cut = file;
    cutTo(cut, kHeader + 39 * kSealedChunk);
    // Damage after the bad name field, and a cut at 39 chunks, are reported instead of
    // BadStoredName, which only the intact file gives.
    EXPECT_EQ(opened(keyring, damaged, 1).error, Error::ChunkAuthenticationFailed);
    EXPECT_EQ(opened(keyring, cut, 1).error, Error::Truncated);
    EXPECT_EQ(opened(keyring, file, 1).error, Error::BadStoredName);
}

TEST(StrongFormat, AWrongPasswordIsToldApartFromDamage) {
    Keyring writer("correct horse");
    const std::vector<uint8_t> file = sealed(writer, kName, pattern(10));
    Keyring wrong("correct horsf");
    // One differing character makes the unwrap fail, and that is reported as WrongPassword, not as
    // a damage code.
    EXPECT_EQ(opened(wrong, file).error, Error::WrongPassword);
    std::vector<uint8_t> damaged = file;
    flip(damaged, 57); // the wrapped key
    // With the wrapped key flipped, both passwords get HeaderHashMismatch, so the hash is judged
    // before the password and damage is not blamed on it.
    EXPECT_EQ(opened(wrong, damaged).error, Error::HeaderHashMismatch);
    EXPECT_EQ(opened(writer, damaged).error, Error::HeaderHashMismatch);
}

TEST(StrongFormat, AnEmptyPasswordIsRefusedBothWays) {
    Keyring empty("");
    std::vector<uint8_t> payload = pattern(10), out;
    MemorySource source(payload);
    VectorSink sink(out);
    // seal is called directly because the sealed helper throws on any error.
    EXPECT_EQ(seal(empty, kName, source, sink, fastSeal()), Error::EmptyPassword);
    Keyring writer("pw");
    // The file is valid, sealed by another keyring; the empty password is refused when opening it
    // too.
    EXPECT_EQ(opened(empty, sealed(writer, kName, payload)).error, Error::EmptyPassword);
}

TEST(StrongFormat, ANameOver1024BytesIsRefused) {
    Keyring keyring("pw");
    // The limit is inclusive: 1024 name bytes seal, and 1025 make seal return an error that sealed
    // turns into std::runtime_error.
    EXPECT_NO_THROW(sealed(keyring, std::string(1024, 'a'), {}));
    EXPECT_THROW(sealed(keyring, std::string(1025, 'a'), {}), std::runtime_error);
}

TEST(StrongFormat, TheDefaultCostsAre256MiBAndThreePasses) {
    // The stand-in derivation keeps the test fast; the header records the costs.
    Keyring keyring("pw", [](std::span<uint8_t> key, auto, auto &, KdfParams params) {
        // seal below gets no options, so these are its defaults: 262144 KiB is 256 MiB, stored
        // little-endian as 0x00040000, the bytes 00 00 04 00.
        EXPECT_EQ(params, (KdfParams{3, 262144}));
        // Any fixed key serves, since this file is never opened.
        std::fill(key.begin(), key.end(), 7);
        return Error::None;
    });
    std::vector<uint8_t> payload, file;
    MemorySource source(payload);
    VectorSink sink(file);
    ASSERT_EQ(seal(keyring, kName, source, sink), Error::None);
    // passes at 9, memory in KiB at 13, both little-endian u32.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 9, file.begin() + 17),
              (std::vector<uint8_t>{3, 0, 0, 0, 0x00, 0x00, 0x04, 0x00}));
}

// A header whose costs are rewritten and whose hash is recomputed as the
// format defines it: BLAKE2b-256 of bytes 0..120.
std::vector<uint8_t> withCosts(std::vector<uint8_t> file, uint32_t passes, uint32_t memoryKiB) {
    // Each u32 is written least significant byte first, byte i taking bits 8i to 8i+7.
    for (int i = 0; i < 4; ++i) {
        file[9 + i] = uint8_t(passes >> (8 * i));
        file[13 + i] = uint8_t(memoryKiB >> (8 * i));
    }
    // libsodium's generic hash with no key over bytes 0..120, written to 121..152, so the
    // rewritten header passes its hash and is judged on its costs; the MAC at 153 is left as it
    // was.
    crypto_generichash(file.data() + 121, 32, file.data(), 121, nullptr, 0);
    return file;
}

// A cost pair to write into a valid header, and the error the reader must give for it.
struct Costs {
    const char *name;
    uint32_t passes;
    uint32_t memoryKiB;
    Error expected;
};

void PrintTo(const Costs &c, std::ostream *os) {
    *os << c.name;
}

class CostsOutOfRange : public testing::TestWithParam<Costs> {};

TEST_P(CostsOutOfRange, AreRefusedBeforeAnyDerivation) {
    Keyring writer("pw");
    const std::vector<uint8_t> file =
        withCosts(sealed(writer, kName, pattern(10)), GetParam().passes, GetParam().memoryKiB);
    // mustNotDerive fails the test if called, and derivations() staying at 0 shows the range check
    // comes before any key derivation.
    Keyring reader("pw", mustNotDerive);
    EXPECT_EQ(opened(reader, file).error, GetParam().expected);
    EXPECT_EQ(reader.derivations(), 0u);
}

constexpr Error kOver = Error::KdfParamsOutOfRange;
constexpr Error kUnder = Error::KdfParamsBelowMinimum;

// Memory is in KiB, so 1u << 20 is 1 GiB and 4u << 20 is 4 GiB; ZeroPassesOverOneGiB breaks both
// bounds and expects kUnder, so the minimum is judged first.
INSTANTIATE_TEST_SUITE_P(Table, CostsOutOfRange,
                         testing::Values(Costs{"FourGiB", 3, 4u << 20, kOver},
                                         Costs{"OneKiBOverOneGiB", 3, (1u << 20) + 1, kOver},
                                         Costs{"LargestField", 3, 0xFFFFFFFF, kOver},
                                         Costs{"ElevenPasses", 11, 8, kOver},
                                         Costs{"ZeroPasses", 0, 8, kUnder},
                                         Costs{"UnderEightKiB", 1, 7, kUnder},
                                         Costs{"ZeroPassesOverOneGiB", 0, 4u << 20, kUnder}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(StrongFormat, TheCapsThemselvesAreAccepted) {
    Keyring writer("pw");
    const std::vector<uint8_t> file = withCosts(sealed(writer, kName, pattern(10)), 10, 1u << 20);
    // Records the costs the reader's derivation is asked for.
    KdfParams asked{};
    // A stand-in key: the costs pass the check, the wrong key then fails the unwrap.
    Keyring reader("pw", [&](std::span<uint8_t> key, auto, auto &, KdfParams params) {
        asked = params;
        std::fill(key.begin(), key.end(), 0);
        return Error::None;
    });
    // Reaching WrongPassword shows the caps passed the range check and derivation ran; the unwrap
    // then fails with the key filled in here.
    EXPECT_EQ(opened(reader, file).error, Error::WrongPassword);
    EXPECT_EQ(asked, (KdfParams{10, 1u << 20}));
}

TEST(StrongFormat, TheSameSaltWithOtherCostsIsDerivedAgain) {
    Keyring writer("pw");
    const std::vector<uint8_t> file = sealed(writer, kName, pattern(10));
    Keyring reader("pw");
    EXPECT_EQ(opened(reader, file).error, Error::None);
    // Two passes instead of one: the same salt, another key (so the unwrap fails).
    EXPECT_EQ(opened(reader, withCosts(file, 2, 8)).error, Error::WrongPassword);
    // Two derivations for one salt: the keyring reuses a derived key only when the costs match
    // too.
    EXPECT_EQ(reader.derivations(), 2u);
}

TEST(StrongFormat, OneDerivationServesEveryFileOfARun) {
    unsigned runs = 0;
    // Wraps the real argon2id and counts its runs; writer and reader share the counter.
    const auto counted = [&](std::span<uint8_t> key, std::span<const uint8_t> password,
                             const Salt &salt, KdfParams params) {
        ++runs;
        return argon2id(key, password, salt, params);
    };
    Keyring writer("correct horse", counted);
    const std::vector<uint8_t> payload = pattern(100);
    const std::vector<std::vector<uint8_t>> files = {
        sealed(writer, "a", payload), sealed(writer, "b", payload), sealed(writer, "c", payload)};
    // One derivation for three sealings: the writer keeps its salt and derived key across seal
    // calls.
    EXPECT_EQ(runs, 1u);
    EXPECT_EQ(writer.derivations(), 1u);
    // One salt; each file its own wrapped key and stream salt (bytes 57..120).
    for (const auto &f : {files[1], files[2]}) {
        // Bytes 17..32 hold the derivation salt, the same in all three files.
        EXPECT_TRUE(std::equal(f.begin() + 17, f.begin() + 33, files[0].begin() + 17));
        EXPECT_FALSE(std::equal(f.begin() + 57, f.begin() + 121, files[0].begin() + 57));
    }

    // Reset because the reader shares the counter with the writer.
    runs = 0;
    Keyring reader("correct horse", counted);
    for (const auto &f : files)
        EXPECT_EQ(opened(reader, f).error, Error::None);
    Keyring other("correct horse");
    const std::vector<uint8_t> otherSalt = sealed(other, "d", payload);
    // A file from another keyring carries another salt, which costs the reader its second
    // derivation.
    EXPECT_EQ(opened(reader, otherSalt).error, Error::None);
    EXPECT_EQ(runs, 2u); // one per distinct salt
}

// A source that fails after 'good' bytes, and a sink that fails after 'good' bytes.
class FailingSource : public ByteSource {
  public:
    // Holds a reference, so the vector must outlive the source.
    FailingSource(const std::vector<uint8_t> &bytes, size_t good) : bytes_(bytes), good_(good) {}
    // Hands out bytes until good have gone, then reports failure with nullopt rather than an end
    // of input; while bytes remain, a non-empty request never gets 0.
    std::optional<size_t> read(std::span<uint8_t> into) override {
        if (at_ >= good_)
            return std::nullopt;
        const size_t n = std::min(into.size(), good_ - at_);
        std::copy_n(bytes_.begin() + at_, n, into.begin());
        at_ += n;
        return n;
    }

  private:
    const std::vector<uint8_t> &bytes_;
    size_t good_;
    size_t at_ = 0;
};

class FailingSink : public ByteSink {
  public:
    explicit FailingSink(size_t good) : room_(good) {}
    // A write that does not fit is refused whole and leaves room_ untouched; an empty write always
    // succeeds.
    bool write(std::span<const uint8_t> bytes) override {
        if (bytes.size() > room_)
            return false;
        room_ -= bytes.size();
        return true;
    }

  private:
    size_t room_;
};

TEST(StrongFormat, ReadAndWriteFailuresOfTheCallersStreamsAreReported) {
    Keyring keyring("pw");
    const std::vector<uint8_t> payload = pattern(3 * kChunk);
    const std::vector<uint8_t> file = sealed(keyring, kName, payload);
    const SealOptions options = fastSeal();
    // With good = 0 the first read or write fails; with good = kChunk the source fails after one
    // chunk of payload, and the sink once output passes 65536 bytes, fewer than the header plus
    // one 65552-byte sealed chunk.
    for (size_t good : {size_t(0), size_t(kChunk)}) {
        FailingSource source(payload, good);
        std::vector<uint8_t> out;
        VectorSink sink(out);
        EXPECT_EQ(seal(keyring, kName, source, sink, options), Error::ReadFailed) << good;
        MemorySource all(payload);
        FailingSink full(good);
        EXPECT_EQ(seal(keyring, kName, all, full, options), Error::WriteFailed) << good;
    }
    // 100 ends inside the 185-byte header; 185 + 65536 ends inside the first sealed chunk, 16
    // bytes short of its tag.
    for (size_t good : {size_t(100), size_t(kHeader + kChunk)}) {
        FailingSource source(file, good);
        std::vector<uint8_t> out;
        VectorSink sink(out);
        EXPECT_EQ(open(keyring, source, sink).error, Error::ReadFailed) << good;
    }
    MemorySource source(file);
    FailingSink full(0);
    // An open whose sink takes nothing reports WriteFailed.
    EXPECT_EQ(open(keyring, source, full).error, Error::WriteFailed);
}

TEST(StrongFormat, ProgressEndsAtTheTotal) {
    Keyring keyring("pw");
    const std::vector<uint8_t> payload = pattern(100 * kChunk);
    std::vector<uint64_t> done;
    MemorySource source(payload);
    std::vector<uint8_t> file;
    VectorSink sink(file);
    SealOptions sealing = fastSeal();
    // Sealing reports payload bytes, with the payload size as total.
    sealing.progress = [&](uint64_t d, std::optional<uint64_t> total) {
        EXPECT_EQ(total, payload.size());
        done.push_back(d);
    };
    ASSERT_EQ(seal(keyring, kName, source, sink, sealing), Error::None);
    // 100 chunks exceed one batch of 2 × 32 = 64, so there are at least two reports.
    ASSERT_GE(done.size(), 2u); // 100 chunks take two batches
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), payload.size());

    done.clear();
    MemorySource back(file);
    std::vector<uint8_t> out;
    VectorSink outSink(out);
    OpenOptions opening;
    // Opening counts file bytes instead, against the sealed file's size.
    opening.progress = [&](uint64_t d, std::optional<uint64_t> total) {
        EXPECT_EQ(total, file.size());
        done.push_back(d);
    };
    ASSERT_EQ(open(keyring, back, outSink, opening).error, Error::None);
    EXPECT_EQ(done.back(), file.size());
}

TEST(StrongFormat, LooksStrongNeedsTheWholeMagic) {
    const std::vector<uint8_t> magic = {0x89, 'R', 'Z', 'V', 'S', 0x0D, 0x0A, 0x1A};
    // All 8 bytes are needed: seven bytes, a changed last byte or no bytes are all refused.
    EXPECT_TRUE(looksStrong(magic));
    EXPECT_FALSE(looksStrong(std::span(magic).first(7)));
    std::vector<uint8_t> other = magic;
    other[7] = 0x0A;
    EXPECT_FALSE(looksStrong(other));
    EXPECT_FALSE(looksStrong({}));
}

TEST(StrongFormat, EveryErrorHasAMessageAndDamageIsNamedAsSuch) {
    // Walks every value from None through CryptoUnavailable, so a code placed after
    // CryptoUnavailable is not checked here.
    for (int e = int(Error::None); e <= int(Error::CryptoUnavailable); ++e)
        EXPECT_FALSE(message(Error(e)).empty());
    // isDamage sets a harmed file apart from a wrong password or a file of another format.
    EXPECT_TRUE(isDamage(Error::Truncated));
    EXPECT_TRUE(isDamage(Error::HeaderMacMismatch));
    EXPECT_FALSE(isDamage(Error::WrongPassword));
    EXPECT_FALSE(isDamage(Error::NotThisFormat));
}

} // namespace
