// The encrypt and decrypt commands: the click handlers of the two action labels.
#pragma once

#include <cstdint>

extern "C" {
// Click on 标签1: choose a picture, then protect it and save the result.
void onEncrypt(int32_t, int32_t, int32_t);
// Click on 标签2: choose a protected file, then restore the picture and save it.
void onDecrypt(int32_t, int32_t, int32_t);
}
