// What reading a whole file needs of the system beyond the shared opening
// (files::openForReading).
#pragma once

#include <cstdint>
#include <string>

namespace kcore {

// The bytes of memory the system can still back; UINT64_MAX when unknown.
uint64_t availableMemory();

} // namespace kcore
