// The handful of Windows calls the launcher makes: module path, library
// loading, text joining, the per-user registry, printing, the message boxes
// and process exit. On Windows they are the real calls (the *_win32.cpp files);
// elsewhere our own stand-ins over POSIX and the desktop's tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rozorav::win {

// The path buffer: an ANSI text that grows as needed, so a path of any length
// fits, however deep the folder. On Windows it holds GB18030 bytes, converted
// to and from UTF-16 at this layer, so a folder named in any language works.
using PathBuffer = std::string;

// What ends a folder's name in a path.
#ifdef _WIN32
inline constexpr char pathSeparator = '\\';
#else
inline constexpr char pathSeparator = '/';
#endif

// ---- Process and module --------------------------------------------------

// Puts the running executable's full path into `path`, replacing its content,
// with symbolic links resolved (so a command started through a link names the
// real program file; on Windows, the path the system loaded it from). Returns
// the path's length; 0 when it cannot be read, `path` then being empty.
std::size_t moduleFileName(PathBuffer &path);

// Appends `text` to `path` and returns `path` (the lstrcat of the layer).
PathBuffer &appendText(PathBuffer &path, std::string_view text);

// Length in bytes of `text` up to its first zero byte (the lstrlen of the layer).
std::size_t textLength(const PathBuffer &text);

// A loaded library; null stands for none.
using LibraryHandle = void *;

// Loads the shared object at `path` with every symbol bound at once and none
// made global. A path without a separator names a file in the current folder:
// the system's library search path is never consulted (on Windows the library
// is loaded by its full path, its own folder searched first for what it
// needs). Null when the file is missing or is not a loadable shared object.
LibraryHandle loadLibrary(const char *path);

// Address of the export `name` of `library`; null when it has none.
void *findExport(LibraryHandle library, const char *name);

// Unloads `library` (running its clean-up when this was its last use).
void freeLibrary(LibraryHandle library);

// Ends the process with `code` (status code & 0xFF; on Windows the whole
// code, -1 being 0xFFFFFFFF): standard streams are flushed and loaded
// libraries get their clean-up, as at a normal end.
[[noreturn]] void exitProcess(int code);

// ---- Per-user registry ---------------------------------------------------
//
// On Windows this is the real registry (text values of type REG_SZ only).
// Elsewhere HKEY_CURRENT_USER\Software lives under the user's configuration folder,
// $XDG_CONFIG_HOME (used when set to an absolute path) or else ~/.config:
// each key below it is a folder, each value of a key a file in that folder
// whose content is the value's text, a single trailing line end dropped.
// HKEY_CURRENT_USER\Software\Ravodir\Runtime\Install, value Path, is so the
// file ~/.config/Ravodir/Runtime/Install/Path. Only text values are known.

enum class RegStatus {
    success,
    notFound, // no such key or value
    moreData, // the value does not fit the size given
    failed    // the key or value exists but cannot be read
};

// An open key (a file descriptor, or an HKEY on Windows); -1 stands for none.
using KeyHandle = std::intptr_t;

// Read access, the only access the store grants.
inline constexpr std::uint32_t keyRead = 0x20019;

// Opens `subKey` of HKEY_CURRENT_USER, written with backslashes
// ("Software\\Vendor\\Product"). On success `key` holds the open key, to be
// given back with closeKey exactly once; on failure it is -1.
RegStatus openUserKey(const char *subKey, std::uint32_t access, KeyHandle &key);

// Reads the text value `name` of `key` into `data`, replacing its content.
// `size` is in/out: on entry the room in bytes, terminating zero included; on
// return the bytes the value takes with its terminating zero (on Windows,
// its GB18030 bytes). A value that does not fit gives moreData and leaves
// `data` unchanged. A value file that is not a regular file, or longer than
// any path, gives failed at once; so does, on Windows, a value that is not
// REG_SZ or not valid UTF-16.
RegStatus queryTextValue(KeyHandle key, const char *name, PathBuffer &data, std::uint32_t &size);

// Closes a key that openUserKey opened.
void closeKey(KeyHandle key);

// ---- Text the user asked for ---------------------------------------------

// Prints `text` (ASCII lines, each ended by '\n') for the user who asked for
// it, on standard output. On Windows, where the program has no console of its
// own, that is the standard output it was handed (a pipe or a file), else the
// console of the program that started it (cmd, say), else an information box
// captioned `caption`. False when the text could not be written.
bool printText(const char *text, const char *caption);

// ---- Message box ---------------------------------------------------------

// Tells the user of an error: the caption and text on standard error, always
// (on Windows, when the process has a standard error to write to); and, when
// a display is available (DISPLAY or WAYLAND_DISPLAY set), in a desktop error
// dialog with a single OK button, shown by the first of zenity or xmessage
// found on the PATH. On Windows the dialog is a MessageBox with the error icon
// and no owner. Returns when the user has closed the dialog.
void errorBox(const char *text, const char *caption);

#ifdef _WIN32
// A MessageBox with the information icon, a single OK button and no owner;
// returns when the user has closed it.
void infoBox(const char *text, const char *caption);
#endif

} // namespace rozorav::win
