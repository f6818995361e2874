/*
 * Shows the common file dialog for a FileDialogState and writes the chosen path and zero-based
 * type index back into it. chooseFile works on a copy and calls show, which hands the copy to the
 * test answerer when one is set, else to showShellDialog. A confirmed save onto an existing file
 * or link asks through mayReplace; No reopens the dialog with the answer as the proposed name and
 * type. showShellDialog turns the ";;"-joined filters into shell specs through fileTypesOf and
 * patternsOf, starts where startOf says, and attaches a NameKeeper so that choosing another type
 * keeps the user's name.
 */
#include "kernel/win32/win_dialogs.h"
#include "kernel/core/kernel_texts.h"

#include "kernel/core/file_io.h"
#include "kernel/win32/message_boxes.h"
#include "kernel/win32/settings.h"
#include "kernel/win32/win_path_parts.h"
#include "kernel/win32/win_text.h"
#include "wide_text.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>

namespace kcore {
namespace {

// Built on first use, so setFileDialogAnswerer and show reach the same object whichever runs
// first.
FileDialogAnswerer &answerer() {
    static FileDialogAnswerer a;
    return a;
}

// Releases a COM interface when it goes out of scope.
template <class T> struct ComRef {
    // Filled through IID_PPV_ARGS(&x.p); copying is deleted so that only one ComRef releases a
    // given pointer.
    T *p = nullptr;
    ComRef() = default;
    ComRef(const ComRef &) = delete;
    ComRef &operator=(const ComRef &) = delete;
    ~ComRef() {
        if (p)
            p->Release();
    }
    T *operator->() const { return p; }
};

// The shell dialogs want a single-threaded apartment on the window's thread.
void enterApartment() {
    // Per thread, and set whatever CoInitializeEx returns, so each thread that shows a dialog
    // tries it once.
    static thread_local bool entered = false;
    if (!entered) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        entered = true;
    }
}

// Empty parts for a name that is not a path.
PathParts split(const std::string &gb18030Path) {
    // absolutePath gives nullopt for an empty or non-GB18030 name, which yields an empty folder
    // and name.
    const auto full = absolutePath(gb18030Path);
    return full ? partsOf(*full) : PathParts{};
}

// Qt's rule for a filter's patterns: the last parenthesised list of these
// characters closing the text.
bool patternCharacter(wchar_t c) {
    if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'))
        return true;
    return std::wstring_view(L"_.,*? +;#-[]@{}/!<>$%&=^~:|").find(c) != std::wstring_view::npos;
}

// Example: "图片 (*.png *.jpg)" ends in ')' and its last '(' holds only pattern characters, so the
// words are "*.png *.jpg" and the result is "*.png;*.jpg". "*.txt  *.md", with no list, splits on
// spaces and skips the empty run between them, giving "*.txt;*.md".
std::wstring patternsOf(std::wstring_view filter) {
    std::wstring_view words = filter;
    const size_t open = filter.rfind(L'(');
    if (!filter.empty() && filter.back() == L')' && open != std::wstring_view::npos) {
        // The length drops both parentheses; for "()" the inside is empty, all_of holds, and the
        // words become empty.
        const std::wstring_view inside = filter.substr(open + 1, filter.size() - open - 2);
        if (std::all_of(inside.begin(), inside.end(), patternCharacter))
            words = inside;
    }
    std::wstring patterns;
    size_t at = 0;
    while (at < words.size()) {
        // find gives npos after the last word; the min clamps it to the size, so at passes the end
        // and the loop stops.
        const size_t end = std::min(words.find(L' ', at), words.size());
        if (end > at) {
            if (!patterns.empty())
                patterns += L';';
            patterns.append(words.substr(at, end - at));
        }
        at = end + 1;
    }
    // A filter with no words, such as an empty one or "()", offers every file.
    return patterns.empty() ? L"*" : patterns;
}

// fileTypes holds GBK; an empty list gives no types, and the dialog then gets no filter at all.
std::vector<FileType> offeredTypes(std::string_view gbk) {
    return gbk.empty() ? std::vector<FileType>() : fileTypesOf(fromGbk(gbk));
}

// An empty folder, or one the shell cannot parse, leaves the dialog on its own default folder.
void startIn(IFileDialog *box, const std::wstring &folder) {
    ComRef<IShellItem> item;
    if (!folder.empty() &&
        SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_PPV_ARGS(&item.p))))
        box->SetFolder(item.p);
}

// Puts the name back when choosing another type changed only its extension.
class NameKeeper : public IFileDialogEvents {
  public:
    // kept_ starts as the name first put in the name box, and later follows whatever OnTypeChange
    // settles on.
    explicit NameKeeper(std::wstring name) : kept_(std::move(name)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void **out) override {
        if (id == IID_IUnknown || id == IID_IFileDialogEvents) {
            *out = static_cast<IFileDialogEvents *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    // The destructor is private, so reaching zero here is the only way a keeper is freed.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }
    // Reads the name after the shell rewrote its extension. Because nameAfterTypeChange returns
    // `now` when the names differ by more than an extension, kept_ also takes up names the user
    // typed. A failing GetFileName leaves the box untouched.
    HRESULT STDMETHODCALLTYPE OnTypeChange(IFileDialog *box) override {
        wchar_t *now = nullptr;
        if (FAILED(box->GetFileName(&now)))
            return S_OK;
        const std::wstring current = now ? now : L"";
        CoTaskMemFree(now);
        kept_ = nameAfterTypeChange(kept_, current);
        if (kept_ != current)
            box->SetFileName(kept_.c_str());
        return S_OK;
    }
    // S_OK accepts the chosen file; E_NOTIMPL in the remaining handlers leaves those events to the
    // dialog's default behaviour.
    HRESULT STDMETHODCALLTYPE OnFileOk(IFileDialog *) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnFolderChanging(IFileDialog *, IShellItem *) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE OnFolderChange(IFileDialog *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnSelectionChange(IFileDialog *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnShareViolation(IFileDialog *, IShellItem *,
                                               FDE_SHAREVIOLATION_RESPONSE *) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE OnOverwrite(IFileDialog *, IShellItem *,
                                          FDE_OVERWRITE_RESPONSE *) override {
        return E_NOTIMPL;
    }

  private:
    virtual ~NameKeeper() = default;
    std::wstring kept_;
    // Starts with the creator's reference; a successful Advise takes another one for the dialog.
    ULONG references_ = 1;
};

// `name` without its last extension ("photo.png" of "photo.png.rzv").
std::wstring withoutExtension(const std::wstring &name) {
    // A dot at position 0 is a leading-dot name such as ".profile", which is kept whole.
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

// The shell's own dialog; `state` as the answerer gets it.
bool showShellDialog(HWND parent, FileDialogState &state) {
    enterApartment();
    // Mode 1 saves; any other value opens.
    const bool save = state.mode == 1;
    ComRef<IFileDialog> box;
    if (FAILED(CoCreateInstance(save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr,
                                CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&box.p))))
        return false;
    FILEOPENDIALOGOPTIONS options = 0;
    box->GetOptions(&options);
    // FOS_FORCEFILESYSTEM makes the result have a SIGDN_FILESYSPATH name; FOS_NOCHANGEDIR keeps
    // the process's current folder, which absolutePath resolves relative names against.
    options |= FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR | FOS_PATHMUSTEXIST;
    if (save)
        options &= ~FOS_OVERWRITEPROMPT; // asked by chooseFile, naming a link's target
    else
        options |= FOS_FILEMUSTEXIST;
    box->SetOptions(options);
    box->SetTitle(L"Rozorav");

    const std::vector<FileType> types = offeredTypes(state.fileTypes);
    // Each spec points into the strings held by `types`; both live until the function returns,
    // which covers SetFileTypes and Show.
    std::vector<COMDLG_FILTERSPEC> specs;
    for (const FileType &t : types)
        specs.push_back({t.name.c_str(), t.patterns.c_str()});
    if (!specs.empty()) {
        box->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
        // typeIndex is zero-based and the shell's index is one-based, so 0 becomes 1. A value of
        // -1 (never chosen) or one past the list leaves the shell on its first type.
        if (state.typeIndex >= 0 && state.typeIndex < static_cast<int64_t>(specs.size()))
            box->SetFileTypeIndex(static_cast<UINT>(state.typeIndex + 1));
    }

    const DialogStart start = startOf(state);
    startIn(box.p, start.folder);
    if (!start.name.empty())
        box->SetFileName(start.name.c_str());
    // The shell changes the name's extension when another type is chosen.
    auto *keeper = new NameKeeper(start.name);
    DWORD cookie = 0;
    const bool advised = SUCCEEDED(box->Advise(keeper, &cookie));
    // Drops the creator's reference. When Advise succeeded, the dialog keeps the keeper alive
    // until Unadvise; when it failed, this call frees it.
    keeper->Release();
    // Blocks until the dialog closes; a cancel comes back as a failing HRESULT and so returns
    // false.
    const HRESULT shown = box->Show(parent);
    if (advised)
        box->Unadvise(cookie);
    if (FAILED(shown))
        return false;
    ComRef<IShellItem> result;
    if (FAILED(box->GetResult(&result.p)))
        return false;
    wchar_t *chosen = nullptr;
    if (FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &chosen)))
        return false;
    // A path that pathFromWide cannot express yields nullopt, which is treated like a cancel.
    const auto path = rozorav::wide::pathFromWide(chosen);
    CoTaskMemFree(chosen);
    if (!path)
        return false;
    state.fileName = *path;
    UINT index = 0;
    // Back to zero-based: a shell index of 2 gives 1, while a failed call or an index of 0 gives
    // 0.
    state.typeIndex = SUCCEEDED(box->GetFileTypeIndex(&index)) && index > 0 ? index - 1 : 0;
    return true;
}

bool show(HWND parent, FileDialogState &state) {
    // With an answerer set, the shell is never shown and `parent` goes unused.
    return answerer() ? answerer()(state) : showShellDialog(parent, state);
}

// Saving replaces a symbolic link itself, never the file it points to.
bool mayReplace(HWND parent, const std::string &gb18030Path) {
    // True means write without asking: when the name does not convert, the file is missing, or the
    // path is a folder.
    const auto wide = rozorav::wide::pathToWide(gb18030Path);
    if (!wide)
        return true;
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return true;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return true; // the dialog opens the folder instead
    const std::wstring name = split(gb18030Path).name;
    std::wstring question;
    // When symlinkTargetOf yields a target, the question names both the link and that target;
    // otherwise it names only the file.
    if (auto target = symlinkTargetOf(gb18030Path.c_str())) {
        question = fillIn<wchar_t>(fromGbk(kernelText(KernelText::ReplaceLinkQuestion)), name,
                                   fromGbk(*target));
    } else {
        question = fillIn<wchar_t>(fromGbk(kernelText(KernelText::ReplaceFileQuestion)), name);
    }
    return askYesNo(parent, question);
}

} // namespace

DialogStart startOf(const FileDialogState &state) {
    // The folder of the file chosen last: a bare proposed name goes there
    // too, never into the program's own working folder.
    const std::wstring earlier = state.fileName.empty() ? L"" : split(state.fileName).folder;
    // Example: with fileName "C:\pics\b.rzv", a save proposing "a.png" has no '\', '/' or ':' and
    // starts at {"C:\pics", "a.png"}, while a proposal of "D:\x\a.png" starts at {"D:\x",
    // "a.png"}.
    if (state.mode == 1 && !state.proposedName.empty()) {
        const auto wide = rozorav::wide::pathToWide(state.proposedName);
        if (wide && wide->find_first_of(L"\\/:") == std::wstring::npos)
            return {earlier, *wide};
        const PathParts proposed = split(state.proposedName);
        return {proposed.folder, proposed.name};
    }
    // Without a proposal a save starts with no name, so that a hasty Enter
    // never offers to write over the picture itself; an open starts with no
    // name either, rather than the file chosen last (a restored picture, say).
    return {earlier, L""};
}

// Examples: kept "photo.png.rzv" and now "photo.png" match kept's stem, so kept returns;
// "photo.png" and "photo.jpg" share a stem, so kept returns; "photo" and "photo.png" give nowStem
// == kept, so kept returns; "photo.png" and "cat.png" match nothing, so now returns.
std::wstring nameAfterTypeChange(const std::wstring &kept, const std::wstring &now) {
    if (kept.empty() || now == kept)
        return now;
    const std::wstring keptStem = withoutExtension(kept), nowStem = withoutExtension(now);
    const bool extensionOnly = now == keptStem || nowStem == keptStem || nowStem == kept;
    return extensionOnly ? kept : now;
}

std::vector<FileType> fileTypesOf(std::wstring_view types) {
    std::vector<FileType> result;
    if (types.empty())
        return result;
    size_t at = 0;
    for (;;) {
        // "A;;B" gives A, then B. A trailing ";;" adds a last empty filter, whose patterns are
        // "*".
        const size_t end = types.find(L";;", at);
        const std::wstring_view filter = types.substr(at, end - at);
        result.push_back({std::wstring(filter), patternsOf(filter)});
        if (end == std::wstring_view::npos)
            return result;
        at = end + 2;
    }
}

int64_t rememberedTypeIndex(std::string_view types) {
    if (types.empty())
        return 0;
    // Reads what storeTypeIndex in chooseFile last wrote for the same types string.
    return storedTypeIndex(types).value_or(-1);
}

bool chooseFile(HWND parent, FileDialogState &dialog) {
    // `shown` is what the dialog opens with each round. `dialog` changes only after a confirmed
    // answer, so a cancel, even after a No, leaves it as it was.
    FileDialogState shown = dialog;
    for (;;) {
        FileDialogState answer = shown;
        // An answerer that confirms with an empty file name counts as a cancel too.
        if (!show(parent, answer) || answer.fileName.empty())
            return false;
        if (dialog.mode == 1 && !mayReplace(parent, answer.fileName)) {
            // Back to the dialog, where the user left it.
            shown.proposedName = answer.fileName;
            shown.typeIndex = answer.typeIndex;
            // The loop ends only with a confirmed answer or a cancel.
            continue;
        }
        dialog.fileName = answer.fileName;
        const size_t typeCount = offeredTypes(dialog.fileTypes).size();
        if (typeCount > 0) {
            const bool known =
                answer.typeIndex >= 0 && answer.typeIndex < static_cast<int64_t>(typeCount);
            // An index outside the offered types is stored as 0, the first type; with no types,
            // typeIndex stays as it was and nothing is stored.
            dialog.typeIndex = known ? answer.typeIndex : 0;
            storeTypeIndex(dialog.fileTypes, dialog.typeIndex);
        }
        return true;
    }
}

void setFileDialogAnswerer(FileDialogAnswerer a) {
    answerer() = std::move(a);
}

} // namespace kcore
