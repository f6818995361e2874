#include "win_layer.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace rozorav::win {

std::size_t moduleFileName(PathBuffer &path) {
    // readlink gives no length up front: grow until the link fits with room to spare.
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            path.clear();
            return 0;
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(length));
            path = std::move(buffer);
            return path.size();
        }
        buffer.resize(buffer.size() * 2);
    }
}

LibraryHandle loadLibrary(const char *path) {
    // dlopen searches the library path for a bare name; a file is meant here.
    const std::string file = std::strchr(path, '/') ? std::string(path) : "./" + std::string(path);
    return ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void *findExport(LibraryHandle library, const char *name) {
    return ::dlsym(library, name);
}

void freeLibrary(LibraryHandle library) {
    ::dlclose(library);
}

void exitProcess(int code) {
    std::exit(code);
}

} // namespace rozorav::win
