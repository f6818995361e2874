// The kernel's own texts for the user, one table keyed by KernelText: the
// reasons its commands give, the questions and buttons of its dialogs and
// message boxes, the eye's tip. Each row holds the Chinese GBK bytes and the
// English text; the window's language (runtime/language.h) chooses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kcore {

enum class KernelText : uint8_t {
    OutOfMemory,  // a command could not get the memory it needs
    TextNotInGbk, // an edit box holds what GBK cannot encode
    FileMissing,
    NoPermission,
    IsAFolder,
    TooLargeForMemory,
    DiskFull,
    ReadOnlyDisk,
    FileTooLarge,
    NotARegularFile,
    CannotReplaceSpecialFile,
    WrittenButNotSynced, // followed by the reason
    ReplaceFileQuestion, // %1: the file's name
    ReplaceLinkQuestion, // %1: the link's name, %2: where it points
    CannotOpen,          // %1: the picture or folder that the desktop did not open
    OpenPicture,         // message box buttons
    OpenFolder,
    Close,
    Ok,
    Yes,
    No,
    ShowPassword, // the eye's tip; the last
};

// The GBK bytes of `text` as the window shows it, in the window's language. A text with %1 and %2 takes
// names that the toolkit's window puts in after converting it.
std::string_view kernelText(KernelText text);

// `pattern` (a kernel text once converted) with every %1 replaced by `first`
// and every %2 by `second`, in one pass: a name holding a mark stays as it is.
template <class Char>
std::basic_string<Char> fillIn(std::basic_string_view<Char> pattern,
                               std::basic_string_view<Char> first,
                               std::basic_string_view<Char> second = {}) {
    std::basic_string<Char> filled;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const Char next = i + 1 < pattern.size() ? pattern[i + 1] : Char(0);
        if (pattern[i] == Char('%') && (next == Char('1') || next == Char('2'))) {
            filled += next == Char('1') ? first : second;
            ++i;
        } else {
            filled += pattern[i];
        }
    }
    return filled;
}

} // namespace kcore
