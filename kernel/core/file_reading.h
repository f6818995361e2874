// The two calls of reading a whole file that differ between systems.
#pragma once

#include <cstdint>
#include <string>

namespace kcore {

// Opens an existing file for reading, in binary, by its UTF-8 path; a C
// runtime descriptor, or -1 with errno set.
int openForReading(const std::string &utf8Path);

// The bytes of memory the system can still back; UINT64_MAX when unknown.
uint64_t availableMemory();

} // namespace kcore
