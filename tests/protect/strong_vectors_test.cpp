// Reads back every test vector of docs/encrypted-format.md: one file per case
// in vectors/strong/, text lines "key: value" up to a line "--", then the
// sealed file's bytes. Adding a case is adding a file.
#include "strong/strong_format.h"

#include "strong_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace rozorav::protect::strong;
using strong_support::pattern;

// One parsed vector file: its text fields by key, and the sealed bytes after the "--" line.
struct Vector {
    std::map<std::string, std::string> fields;
    std::vector<uint8_t> file;
};

// Blank lines and lines starting with '#' are skipped; any other line splits at its first ": ", a
// repeated key keeps its last value, and a line without ": " throws. Reading stops at the first
// "--" line, and everything after it to the end is the sealed file; with no "--" line the file is
// empty.
Vector readVector(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    Vector v;
    std::string line;
    while (std::getline(in, line) && line != "--") {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t colon = line.find(": ");
        if (colon == std::string::npos)
            throw std::runtime_error("bad line in " + path.string() + ": " + line);
        v.fields[line.substr(0, colon)] = line.substr(colon + 2);
    }
    v.file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return v;
}

// The outcome names a vector's "expect" field may use.
const std::map<std::string, Error> kOutcomes = {
    {"None", Error::None},
    {"NotThisFormat", Error::NotThisFormat},
    {"UnsupportedVersion", Error::UnsupportedVersion},
    {"KdfParamsOutOfRange", Error::KdfParamsOutOfRange},
    {"KdfParamsBelowMinimum", Error::KdfParamsBelowMinimum},
    {"WrongPassword", Error::WrongPassword},
    {"HeaderHashMismatch", Error::HeaderHashMismatch},
    {"HeaderMacMismatch", Error::HeaderMacMismatch},
    {"ChunkAuthenticationFailed", Error::ChunkAuthenticationFailed},
    {"Truncated", Error::Truncated},
    {"TrailingBytes", Error::TrailingBytes},
    {"BadStoredName", Error::BadStoredName},
};

// Sorted because directory_iterator order is unspecified, so test order and names stay the same
// between runs; only ".vec" files count.
std::vector<std::filesystem::path> vectorFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(ROZORAV_STRONG_VECTORS))
        if (entry.path().extension() == ".vec")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class StrongVectors : public testing::TestWithParam<std::filesystem::path> {};

TEST_P(StrongVectors, OpenWithTheirExpectedOutcome) {
    const Vector v = readVector(GetParam());
    // Checked first so that an unknown outcome fails with its name printed instead of at()
    // throwing; a missing "expect" key still throws from at().
    ASSERT_EQ(kOutcomes.count(v.fields.at("expect")), 1u) << v.fields.at("expect");
    const Error expected = kOutcomes.at(v.fields.at("expect"));
    Keyring keyring(v.fields.at("password"));
    const strong_support::OpenedBytes back = strong_support::opened(keyring, v.file);
    EXPECT_EQ(back.error, expected) << message(back.error);
    // Only vectors that open carry name and payload fields.
    if (expected != Error::None)
        return;
    EXPECT_EQ(back.name, v.fields.at("name"));
    const std::string payload = v.fields.at("payload");
    // The payload field must read "pattern N"; N follows the 8 characters of that prefix and is
    // the length given to pattern.
    ASSERT_EQ(payload.rfind("pattern ", 0), 0u) << payload;
    EXPECT_TRUE(back.payload == pattern(std::stoul(payload.substr(8))));
}

INSTANTIATE_TEST_SUITE_P(Folder, StrongVectors, testing::ValuesIn(vectorFiles()),
                         [](const auto &info) { return info.param.stem().string(); });

// Guards the parameterised suite, which has no cases at all when the folder is empty, and checks
// that both kinds of case are present.
TEST(StrongVectorFolder, HoldsGoodAndBadCases) {
    size_t good = 0, bad = 0;
    for (const auto &path : vectorFiles())
        (readVector(path).fields.at("expect") == "None" ? good : bad) += 1;
    EXPECT_GE(good, 1u);
    EXPECT_GE(bad, 1u);
}

} // namespace
