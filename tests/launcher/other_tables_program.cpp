// A program built against the next version of the tables that cross the
// kernel library boundary: its native table says so. With the real launcher
// and the real kernel library beside it, start-up must be refused.
#include "kcore_abi.h"
#include "program_image_address.h"

namespace {
const unsigned char image[16] = {'W', 'J', 0, 0};
kc_services services{};
} // namespace

extern "C" {

extern const kc_native_table kc_native = {
    {'W', 'J', 'n', 't'},
    KC_ABI_VERSION + 1,
    sizeof(kc_native_table),
    sizeof(kc_services),
    image,
    sizeof image,
    &services,
    nullptr,
    0,
    nullptr,
    0,
    0,
    nullptr,
};

const void *rozorav_program_image(void) {
    return image;
}
}
