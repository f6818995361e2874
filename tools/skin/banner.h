// The banner: a white-and-blue shield on a blue hatched ground, with a ribbon of pixel
// letters across its middle along which a light sweeps, then the ribbon flashes.
#pragma once

#include "gif_writer.h"

namespace rozorav::skin::gen {

constexpr int kBannerWidth = 130;
constexpr int kBannerHeight = 108;
constexpr int kBannerFrames = 16;

// The 16-frame animation, looping for ever. Frame 1 is the whole picture; every later frame
// covers only its area of the table and leaves unchanged pixels transparent (index 255).
GifPicture drawBanner();

} // namespace rozorav::skin::gen
