// The program image as far as the launcher is concerned: an address whose
// block begins with "WJ\0\0".
#include "program_image_address.h"

namespace {
const unsigned char image[16] = {'W', 'J', 0, 0};
}

extern "C" const void *rozorav_program_image(void) {
    return image;
}
