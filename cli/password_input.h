// Getting the password: typed on the terminal without echo, or read from a
// file. Never from the command line, where other users could see it.
#pragma once

#include "job_error.h"
#include "job_messages.h"

#include <string>
#include <string_view>

namespace rozorav::cli {

using namespace rozorav::jobs;

// Asks on the controlling terminal (/dev/tty) with echo off; with 'confirm',
// asks a second time and requires the same answer. Returns the typed text in
// the locale's encoding, without its newline. Throws JobError (usage) when
// there is no terminal, nothing was typed, or the two answers differ.
std::string askPassword(Language language, bool confirm);

// Reads the whole of 'path' ("-": standard input) and removes one trailing
// newline (LF or CR LF). Throws JobError: file status when it cannot be read,
// usage when it is too large to be a password or when what remains holds a
// control character (below 0x20, or 0x7F).
std::string readPasswordFile(Language language, const std::string &path);

// The password as typed or read, in the locale's encoding, turned into the GBK
// bytes that protected files hold. Throws JobError (usage) when a character has
// no GBK form, or when 'protecting' and the password is empty (the window
// refuses that too).
std::string passwordToGbk(Language language, std::string_view typed, bool protecting);

} // namespace rozorav::cli
