// The random-number commands: one generator for the program's run.
#include "kc_values.h"
#include "kernel/core/command_bodies.h"

#include <random>
#include <utility>

namespace kcore::commands {
namespace {

// One generator, built on first use and shared by both commands. Until it is seeded, it starts
// from the engine's default seed, so each run repeats the same sequence.
std::mt19937_64 &generator() {
    static std::mt19937_64 g;
    return g;
}

// The system's entropy source (getrandom behind random_device).
void reseedFromSystem() {
    std::random_device device;
    std::seed_seq seq{device(), device(), device(), device()};
    generator().seed(seq);
}

} // namespace

// An integer argument makes the sequence repeatable; without one, fresh seeds come from the
// system. The result is always 1.
int32_t seedRandom(const Args &args, kc_value *result) {
    if (auto seed = args.optionalInteger(0))
        generator().seed(static_cast<uint64_t>(*seed));
    else
        reseedFromSystem();
    *result = rozorav::values::integer(1);
    return KC_OK;
}

int32_t randomInteger(const Args &args, kc_value *result) {
    int64_t low = args.integer(0), high = args.integer(1);
    // Reversed bounds are swapped, so (10, 3) draws from 3 to 10, both ends included.
    if (low > high)
        std::swap(low, high);
    *result =
        rozorav::values::integer(std::uniform_int_distribution<int64_t>(low, high)(generator()));
    return KC_OK;
}

} // namespace kcore::commands
