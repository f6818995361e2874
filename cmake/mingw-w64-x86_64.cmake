# Cross-builds Rozorav for 64-bit Windows with Debian's MinGW-w64 (posix threads).
# ROZORAV_DEPS names the folder that holds the Windows builds of libsodium,
# giflib and GoogleTest (include/, lib/); scripts/build-windows fills it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_AR ${_triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_triple}-ranlib CACHE FILEPATH "")

# Try-compiles see the cache variable too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ROZORAV_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
if(ROZORAV_DEPS)
  get_filename_component(_deps "${ROZORAV_DEPS}" ABSOLUTE)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${_deps}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Nothing but Windows' own DLLs at run time: the C and C++ runtimes, winpthreads
# and libssp (libsodium is built with _FORTIFY_SOURCE) are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Build-time tools and the tests run under Wine, with the address space laid
# out without randomness: Wine maps the shared user data at a fixed address,
# and about one start in a few thousand found it taken ("failed to map the
# shared user data: c0000018") and ended with status 1 before the program ran.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(_wine wine)
  find_program(_setarch setarch)
  if(_wine AND _setarch)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${_setarch} x86_64 -R ${_wine})
  elseif(_wine)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${_wine})
  endif()
endif()
