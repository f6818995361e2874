/*
 * Maps each Error code to one fixed English sentence, and sorts out which codes mean the file
 * itself is damaged.
 */
#include "error.h"

namespace rozorav::protect::strong {

// Every enumerator has its own case. A value cast from a byte outside the enum falls through to
// the line after the switch, so the result is never empty.
std::string_view message(Error error) {
    switch (error) {
    case Error::None:
        return "no error";
    case Error::EmptyPassword:
        return "the password is empty";
    case Error::NameTooLong:
        return "the file name to store is longer than 1024 bytes";
    case Error::KdfParamsOutOfRange:
        return "the key derivation costs are over the reader's cap (10 passes, 1 GiB)";
    case Error::KdfParamsBelowMinimum:
        return "the key derivation costs are below the minimum (1 pass, 8 KiB)";
    case Error::NotThisFormat:
        return "the file is not in the strong format";
    case Error::UnsupportedVersion:
        return "the file is in a version of the strong format that this program does not read";
    case Error::WrongPassword:
        return "the password is wrong";
    case Error::HeaderHashMismatch:
        return "the file is damaged: its header does not match its hash";
    case Error::HeaderMacMismatch:
        return "the file is damaged: its header does not match its authentication code";
    case Error::ChunkAuthenticationFailed:
        return "the file is damaged: a part of its content does not authenticate";
    case Error::Truncated:
        return "the file is damaged: it ends too early";
    case Error::TrailingBytes:
        return "the file is damaged: bytes follow its end";
    case Error::BadStoredName:
        return "the file is damaged: its stored name field is invalid";
    case Error::OutOfMemory:
        return "there is not enough memory";
    case Error::ReadFailed:
        return "the input could not be read";
    case Error::WriteFailed:
        return "the output could not be written";
    case Error::CryptoUnavailable:
        return "the cryptography library could not be initialised";
    }
    return "unknown error";
}

// Exactly the six codes from HeaderHashMismatch to BadStoredName. WrongPassword is left out: it
// means the header is intact, and another password may still open the file.
bool isDamage(Error error) {
    switch (error) {
    case Error::HeaderHashMismatch:
    case Error::HeaderMacMismatch:
    case Error::ChunkAuthenticationFailed:
    case Error::Truncated:
    case Error::TrailingBytes:
    case Error::BadStoredName:
        return true;
    default:
        return false;
    }
}

} // namespace rozorav::protect::strong
