// The common file dialog the program opens, with a seam through which tests
// answer it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kcore {

// A dialog unit's properties: texts GBK, paths GB18030.
struct FileDialogState {
    int64_t mode = 0; // 0 open, 1 save
    std::string fileName;
    std::string fileTypes; // ";;"-joined filters such as "图片 (*.png *.jpg);;所有文件 (*)"
    int64_t typeIndex = 0;
    std::string proposedName; // a save's folder and name
};

// Where the dialog for `state` starts: the folder it shows and the name in
// its name box. A save proposing a path starts in that path's folder with its
// name; a save proposing a bare name, a save proposing nothing and an open
// all start in the folder of the state's file name (the file chosen last),
// the bare name or nothing in the name box. No folder when there is neither.
struct DialogStart {
    std::wstring folder, name;
    bool operator==(const DialogStart &) const = default;
};
DialogStart startOf(const FileDialogState &state);

// The name the name box holds after another type was chosen: the shell
// changes the extension of the name it held (photo.png.rzv to photo.png);
// when `now` differs from `kept` only so, `kept` comes back. A name of the
// user's own stays as it is now.
std::wstring nameAfterTypeChange(const std::wstring &kept, const std::wstring &now);

// Runs the common dialog for `dialog` over `parent`, offering its file types,
// starting as startOf says and keeping its name across a change of type (see
// nameAfterTypeChange). A save onto an
// existing file or link asks first, naming a link's target; No returns to the
// dialog. On confirmation stores the chosen path as the file name and the
// chosen type's index, which is remembered for the same offered types. False
// when cancelled; then nothing changes.
bool chooseFile(HWND parent, FileDialogState &dialog);

// The type index chosen last time (in any run) with these offered types; -1
// when never chosen (the dialog then starts on the first), 0 for no types.
int64_t rememberedTypeIndex(std::string_view types);

// One offered type as the shell dialog takes it: the text shown and its
// patterns joined by ';'.
struct FileType {
    std::wstring name;
    std::wstring patterns;
    bool operator==(const FileType &) const = default;
};

// The filters of `types` (UTF-16 of the ";;"-joined list), one per filter in
// order; none for an empty list. A filter ending in "(patterns)" offers those
// patterns, any other offers its own space-separated words.
std::vector<FileType> fileTypesOf(std::wstring_view types);

// While set, replaces the shell dialog: gets the state the dialog would start
// with and, to confirm, sets the chosen file name and type index in it and
// returns true. The questions around the dialog still go through the message
// boxes. An empty function restores the shell dialog.
using FileDialogAnswerer = std::function<bool(FileDialogState &)>;
void setFileDialogAnswerer(FileDialogAnswerer answerer);

} // namespace kcore
