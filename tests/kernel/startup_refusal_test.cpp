// The real kernel library module refuses a damaged program image at start-up,
// so the launcher takes its failure path. This program plays the executable:
// it exports a native table whose image the rows damage.
#include "kcore_abi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <algorithm>
#include <functional>
#include <vector>

extern "C" {
// The program image bytes and their length come from outside this file with C linkage.
extern const uint8_t rozorav_image_bytes[];
extern const uint64_t rozorav_image_size;
}

namespace {

void anyRoutine(int32_t, int32_t, int32_t) {}
// Services table and state words that the native table points at; their contents are not used by
// these tests.
kc_services slots{};
uint64_t state[6];
// Every entry of the handler table: 16 + 48 x slot, twelve slots.
std::vector<kc_handler_entry> routines;
std::vector<uint8_t> image;

// Reads a 4-byte field at any offset through memcpy, so unaligned positions are fine, in host byte
// order.
uint32_t word(size_t at) {
    uint32_t v;
    std::memcpy(&v, image.data() + at, 4);
    return v;
}
void setWord(size_t at, uint32_t v) { std::memcpy(image.data() + at, &v, 4); }

// The section header named `name`, found by walking the chain.
size_t sectionHeader(const char *name) {
    // Offset 36 holds the first header; each header keeps its next link at +4 and its name at +12,
    // and 0xFFFFFFFF ends the chain. An unknown name gives 0.
    for (uint32_t at = word(36); at != 0xFFFFFFFFu; at = word(at + 4))
        if (std::strcmp(reinterpret_cast<const char *>(image.data() + at + 12), name) == 0)
            return at;
    return 0;
}

} // namespace

extern "C" {
// Unmangled C name so the loaded module can find the table in this program.
kc_native_table kc_native{};
}

namespace {

struct Damage {
    const char *name;
    std::function<void()> apply;
};

class StartUp : public ::testing::TestWithParam<Damage> {
  protected:
    void SetUp() override {
        module_ = dlopen(KCORE_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module_, nullptr) << dlerror();
        startUp_ = reinterpret_cast<kc_startup_export>(dlsym(module_, KC_STARTUP_EXPORT));
        ASSERT_NE(startUp_, nullptr);
        // Each test starts from a fresh copy, so one row's damage never reaches the next.
        image.assign(rozorav_image_bytes, rozorav_image_bytes + rozorav_image_size);
        routines.clear();
        // Entry offsets step by 48 from 16: slot 0 at 16, slot 2 at 112.
        for (uint32_t slot = 0; slot < 19; ++slot) // every entry of the handler table
            routines.push_back({16 + 48 * slot, &anyRoutine});
        std::memcpy(kc_native.magic, "WJnt", 4);
        kc_native.abi_version = KC_ABI_VERSION;
        kc_native.size = sizeof(kc_native_table);
        kc_native.services_size = sizeof(kc_services);
        kc_native.services = &slots;
        kc_native.state = state;
        kc_native.state_size = sizeof(state);
    }
    void TearDown() override { dlclose(module_); }
    kc_start_routine start() {
        // Pointers are taken at call time because a damage may resize the image or drop a routine,
        // moving or shrinking the vectors.
        kc_native.image = image.data();
        kc_native.image_size = image.size();
        kc_native.routines = routines.data();
        kc_native.routine_count = static_cast<uint32_t>(routines.size());
        return startUp_(KC_STARTUP_KEY);
    }
    void *module_ = nullptr;
    kc_startup_export startUp_ = nullptr;
};

TEST_F(StartUp, TakesTheIntactImageAndOnlyTheRightKey) {
    EXPECT_NE(start(), nullptr);
    // A second call with a wrong key must refuse even though the tables are still intact.
    EXPECT_EQ(startUp_(999), nullptr);
}

TEST_P(StartUp, RefusesTheDamagedImage) {
    GetParam().apply();
    // The refusal must also print a message prefixed "rozorav: ", so stderr is captured around the
    // start.
    testing::internal::CaptureStderr();
    EXPECT_EQ(start(), nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("rozorav: "), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Damages, StartUp,
    ::testing::Values(
        Damage{"truncated", [] { image.resize(image.size() / 2); }},
        Damage{"headerOnly", [] { image.resize(40); }},
        Damage{"badMagic", [] { image[1] = 'X'; }},
        Damage{"chainLoops", [] { setWord(sectionHeader("@reloc1") + 4, word(36)); }},
        Damage{"chainOutside", [] { setWord(sectionHeader("help") + 4, 0x7FFFFFF0u); }},
        Damage{"unitCountTooLarge",
               [] { setWord(word(sectionHeader("form") + 44) + 28, 100000); }},
        Damage{"recordLongerThanSection",
               [] {
                   // The form section header keeps the form data's offset at +44, and the data
                   // keeps its unit count at +28.
                   const size_t form = word(sectionHeader("form") + 44);
                   const uint32_t units = word(form + 28);
                   // Records follow a 36-byte head and 8 bytes per unit: with 3 units the first
                   // record starts at form + 60.
                   const size_t firstRecord = form + 36 + 8 * size_t(units);
                   setWord(firstRecord, 0x00FFFFFFu);
               }},
        Damage{"pictureDoesNotDecode",
               [] {
                   // The banner's GIF stream, cut short after its signature.
                   const uint8_t gif[] = {'G', 'I', 'F', '8', '9', 'a'};
                   // Searching from offset 88 and then repeating until no later match remains
                   // lands on the last GIF signature in the image.
                   auto at = std::search(image.begin() + 88, image.end(), gif, gif + 6);
                   while (at != image.end() && std::search(at + 1, image.end(), gif, gif + 6) != image.end())
                       at = std::search(at + 1, image.end(), gif, gif + 6); // the last stream
                   // Overwriting the seven bytes after the signature with 0xFF breaks the stream
                   // right after its start.
                   std::fill(at + 6, at + 13, 0xFF);
               }},
        Damage{"missingRoutine", [] { routines.pop_back(); }},
        // A program built against another version of the tables.
        Damage{"nativeTableOfNextVersion", [] { kc_native.abi_version = KC_ABI_VERSION + 1; }},
        Damage{"nativeTableOfAnotherSize", [] { kc_native.size = sizeof(kc_native_table) - 8; }},
        Damage{"roomForAShorterServiceTable",
               [] { kc_native.services_size = sizeof(kc_services) - sizeof(void *); }},
        Damage{"unknownLibraryVersion",
               [] {
                   // kcore 4.6 asks for major version 5 (its table entry: name CR id CR 4 CR 6).
                   const char kcore[] = "kcore\r2de0f19b609660f5d5db3932b18c164e\r4";
                   // The length leaves out the terminating NUL, and the index sizeof(kcore) - 2 is
                   // its last character, the '4'.
                   auto at = std::search(image.begin(), image.end(), kcore, kcore + sizeof(kcore) - 1);
                   at[sizeof(kcore) - 2] = '5';
               }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
