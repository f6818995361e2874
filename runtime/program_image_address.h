// The program image the launcher hands to the kernel library's start routine.
#pragma once

extern "C" {
// Address of the program image; the launcher only passes it on.
const void *rozorav_program_image(void);
}
