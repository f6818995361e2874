// What the program image of Rozorav is built from: the main window's table,
// and for every routine of the program the service slots, constant texts,
// program-wide slots and units it uses.
#pragma once

#include "handlers.h"
#include "program_image.h"

#include <cstdint>

namespace rozorav {

// The start routine's and the shutdown clean-up's entries follow the ten
// event handlers' on the handler table's slot grid.
inline constexpr uint32_t kStartEntry = handler::start;
inline constexpr uint32_t kShutdownEntry = handler::shutdown;
static_assert(kStartEntry == image::entryOffset(10) && kShutdownEntry == image::entryOffset(11));
// The drop handlers came later and follow them.
static_assert(handler::dropOnEncrypt == image::entryOffset(12) &&
              handler::dropOnDecrypt == image::entryOffset(13) &&
              handler::dropElsewhere == image::entryOffset(14));
// Then the keys' and the right button's handlers.
static_assert(handler::backToPathSteps == image::entryOffset(15) &&
              handler::label1BackToPath == image::entryOffset(16) &&
              handler::label2BackToPath == image::entryOffset(17) &&
              handler::loadTypedPath == image::entryOffset(18));

// The description the image builder writes. Its units view the window table,
// which lives for the whole program.
image::ProgramDescription programDescription();

} // namespace rozorav
