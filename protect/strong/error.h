// Errors of the strong format's writer and reader. Callers map each code to
// their own text; message() gives a fixed English sentence for logs and tests.
#pragma once

#include <cstdint>
#include <string_view>

namespace rozorav::protect::strong {

enum class Error : uint8_t {
    None = 0,
    // The caller's input.
    EmptyPassword,
    NameTooLong,
    KdfParamsOutOfRange,   // over the reader's caps
    KdfParamsBelowMinimum, // under libsodium's minimum: no writer makes such a file
    // What the file is.
    NotThisFormat,
    UnsupportedVersion,
    // The password does not open an intact header.
    WrongPassword,
    // Damage: the file was changed, cut or extended after it was written.
    HeaderHashMismatch,
    HeaderMacMismatch,
    ChunkAuthenticationFailed,
    Truncated,
    TrailingBytes,
    BadStoredName,
    // The machine.
    OutOfMemory,
    ReadFailed,
    WriteFailed,
    CryptoUnavailable,
};

// One fixed English sentence per code; never empty.
std::string_view message(Error error);

// True for the codes that mean "the file is damaged": the user can do nothing
// with the password to open it.
bool isDamage(Error error);

} // namespace rozorav::protect::strong
