// Fuzz target: the window definition reader. Whatever it accepts must write
// back and read again to the same units.
#include "unit_compare.h"
#include "window_definition.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace rozorav::image;
    auto read = readWindowDefinition(std::span<const uint8_t>(data, size));
    if (!read)
        return 0;
    const std::vector<kc_unit> units = read->kcUnits();
    auto written = writeWindowDefinition(units, read->window);
    if (!written)
        std::abort();
    auto again = readWindowDefinition(written.value());
    if (!again || again->window != read->window)
        std::abort();
    if (!rozorav::image::test::sameUnits(again->kcUnits(), units))
        std::abort();
    return 0;
}
