// The encrypt and decrypt commands: the click handlers of the two action labels.
#pragma once

#include <cstdint>

extern "C" {
// Click on 标签1: choose a picture, then protect it and save the result.
void onEncrypt(int32_t, int32_t, int32_t);
// Click on 标签2: choose a protected file, then restore the picture and save it.
void onDecrypt(int32_t, int32_t, int32_t);
}

extern "C" {
// Files dropped on 标签1: one goes through its path step; several are each
// protected beside themselves with the password box's password.
void onDropOnEncrypt(int32_t, int32_t, int32_t);
// Files dropped on 标签2: the same for restoring.
void onDropOnDecrypt(int32_t, int32_t, int32_t);
// Files dropped anywhere else (or named on the command line): each goes to
// restoring when its content is protected, else to protecting.
void onDropElsewhere(int32_t, int32_t, int32_t);
}

extern "C" {
// Escape in the window, a right-click on 标签1: back to the path step. A
// right-click on 标签2: its menu, 查看 the path box's protected file and, at
// the second step, back to the path step. Enter in 编辑框1: the typed path
// loaded as if chosen (step_keys.cpp).
void onBackToPathSteps(int32_t, int32_t, int32_t);
void onLabel1BackToPath(int32_t, int32_t, int32_t);
void onLabel2BackToPath(int32_t, int32_t, int32_t);
void onLoadTypedPath(int32_t, int32_t, int32_t);
}
