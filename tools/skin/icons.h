// The program's icons: the skin's shield on a transparent ground.
#pragma once

#include "gif_writer.h"

namespace rozorav::skin::gen {

// A size by size picture (16, 32 or 48) with a 16-entry colour table; index 0 is transparent.
GifPicture drawIcon(int size);

} // namespace rozorav::skin::gen
