// The modal boxes the program opens: the common file dialog and message boxes.
#pragma once

#include "unit.h"

#include <string_view>

class QWidget;

namespace kcore {

// Runs the common dialog `dialog` (open or save by its dialog mode) over
// `parent`; on confirmation stores the chosen path, GBK, as its file name.
// False when cancelled or when the path cannot be held in GBK (the user is
// told so).
bool chooseFile(QWidget *parent, Unit &dialog);

// Shows `gbk` in a message box over `parent`; returns once it is closed.
void showMessage(QWidget *parent, std::string_view gbk);

} // namespace kcore
