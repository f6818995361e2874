// Windows only: the one table from Windows' error codes to the errno values
// that the window's and the tool's messages are written for.
#pragma once

namespace rozorav::files {

// The errno value whose meaning fits Windows error `error` (a GetLastError()
// code) best; EIO for the codes a user is not likely to meet.
int errnoOfWindowsError(unsigned long error);

} // namespace rozorav::files
