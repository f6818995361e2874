// Getting the password: typed on the terminal without echo, or read from a
// file. Never from the command line, where other users could see it. Every
// copy lives in guarded memory (SecretText) and is wiped when freed.
#pragma once

#include "job_error.h"
#include "job_messages.h"
#include "secret_text.h"

#include <optional>
#include <string>
#include <string_view>

namespace rozorav::cli {

using namespace rozorav::jobs;

// Asks on the controlling terminal (/dev/tty) with echo off; with 'confirm',
// asks a second time and requires the same answer. The typed text is in the
// locale's encoding; returns it as UTF-8, without its newline. Throws JobError
// (usage) when there is no terminal, nothing was typed, the two answers
// differ, or the text is not valid in the locale's encoding.
SecretText askPassword(Language language, bool confirm);

// Reads the whole of 'path' ("-": standard input) as UTF-8, whatever the
// locale: removes a leading byte-order mark (EF BB BF) and one trailing
// newline (LF or CR LF). Throws JobError: file status when it cannot be read,
// usage when it is too large to be a password, is not valid UTF-8 (a file
// saved as GBK, say), or when what remains holds a control character (below
// 0x20, or 0x7F).
SecretText readPasswordFile(Language language, const std::string &path);

// The UTF-8 password's GBK bytes, which legacy files hold; nullopt when a
// character has no GBK form.
std::optional<SecretText> gbkForm(std::string_view utf8);

// As gbkForm(), for a password that must have a GBK form. Throws JobError
// (usage) when a character has none, or when 'protecting' and the password
// is empty (the window refuses that too).
SecretText passwordToGbk(Language language, std::string_view utf8, bool protecting);

} // namespace rozorav::cli
