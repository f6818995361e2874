// What rozorav-cli needs of the system it runs on: its arguments, the user's
// language, the encoding of its texts, reading a file by name, and writing
// messages where the user reads them. POSIX in platform.cpp, Windows in
// platform_win32.cpp.
#pragma once

#include "file_input.h"
#include "job_messages.h"
#include "secret_text.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rozorav::jobs {

// Readies the process, first thing: the locale (POSIX), binary standard
// streams (Windows), and a file size limit that makes a write fail instead of
// ending the tool.
void prepareProcess();

// The arguments after the program's name, in textEncoding(); nullopt when
// one cannot be held in it (on Windows: UTF-16 that is not valid). `argv` is
// what main() received.
std::optional<std::vector<std::string>> commandLine(int argc, char **argv);

// The encoding of every text the tool reads or writes (arguments, file names,
// typed passwords, messages), named as gbk::convert knows it: the locale's
// character set on POSIX, UTF-8 on Windows.
const char *textEncoding();

// From now on textEncoding() gives `codeset` (a literal), whatever the locale:
// for the window, whose paths and texts are UTF-8 on every system.
void useTextEncoding(const char *codeset);

// Converts a password between two encodings named as for textEncoding() (and
// "GBK"), failing on anything invalid or unconvertible, as gbk::convert does;
// the result and every buffer on the way are guarded memory or wiped.
// Throws std::bad_alloc when guarded memory cannot be had.
bool convertSecret(std::string_view input, const char *from, const char *to, SecretText &out);

// Opens `path` (in textEncoding()) for reading as a C runtime descriptor, in
// binary; -1 with errno set when it cannot be opened (files::openForReading).
inline int openForReading(const std::string &path) {
    return files::openForReading(path);
}

// True when `stream` (stdout or stderr) is a terminal or console.
bool isTerminal(std::FILE *stream);

// Writes `text` (in textEncoding()) to `stream` and flushes it. On a Windows
// console the text goes as UTF-16, so every character shows whatever the
// console's code page.
void writeText(std::FILE *stream, std::string_view text);

// Where a password is typed: the controlling terminal (POSIX: /dev/tty) or
// the console (Windows), with echo off while this object lives, and put back
// on every way out (a signal, Ctrl+C, Ctrl+Break).
class HiddenInput {
  public:
    HiddenInput();
    ~HiddenInput();
    HiddenInput(const HiddenInput &) = delete;
    HiddenInput &operator=(const HiddenInput &) = delete;

    // False when the process has no terminal or console to ask on.
    bool available() const;

    // Shows `prompt` (in textEncoding()) on the terminal.
    void show(const std::string &prompt);

    // One typed line without its line end, in textEncoding(), read straight
    // into guarded memory; false at the end of input with nothing typed, or
    // when it cannot be held in that encoding.
    bool readLine(SecretText &line);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace rozorav::jobs
