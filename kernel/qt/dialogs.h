// The modal boxes the program opens: the common file dialog and message boxes.
#pragma once

#include "kernel/qt/unit.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string_view>

class QUrl;
class QWidget;

namespace kcore {

// Where the common dialog `dialog` starts: the folder it shows and the name
// in its name field. A save proposing a path starts in that path's folder
// with its name; a save proposing a bare name, a save proposing nothing and
// an open all start in the folder of the dialog's file name (the file chosen
// last), the bare name or nothing in the name field. No folder when there is
// neither.
struct DialogStart {
    QString folder;
    QString name;
};
DialogStart startOf(const Unit &dialog);

// Runs the common dialog `dialog` (open or save by its dialog mode) over
// `parent`, offering its file types and starting as startOf says; choosing
// another type leaves the name field as it was. On confirmation stores the
// chosen path (GB18030, so any name passes) as its file name and the chosen
// type's index, which is remembered for the same offered types. A save onto
// an existing file or link asks first, naming a link's target. False when
// cancelled; then nothing changes.
bool chooseFile(QWidget *parent, Unit &dialog);

// The type index chosen last time (in any run) with these offered types; -1
// when never chosen (the dialog then starts on the first), 0 for no types.
int64_t rememberedTypeIndex(std::string_view types);

// Shows `gbk` in a message box over `parent`; returns once it is closed.
void showMessage(QWidget *parent, std::string_view gbk);

// Shows `gbk` over `parent` with the choice to open the file at `pathGbk`
// (GB18030) with the desktop's default program, to open its folder, or to
// close; opens the chosen one through the URL opener. Returns once closed.
void offerToOpen(QWidget *parent, std::string_view gbk, std::string_view pathGbk);

// Shows `gbk` over `parent` with OK (the default, and Escape) and a second
// button reading `choiceGbk`; true when that button was pressed.
bool offerChoice(QWidget *parent, std::string_view gbk, std::string_view choiceGbk);

// What opens a local file's URL; the desktop's handler unless replaced (tests
// record the URL instead). An empty function restores the desktop's handler.
using UrlOpener = std::function<bool(const QUrl &)>;
void setUrlOpener(UrlOpener opener);

} // namespace kcore
