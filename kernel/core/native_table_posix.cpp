/*
 * Finds the native table by its symbol in the process's global scope, through dlsym.
 */
#include "kernel/core/image_loader.h"

#include <dlfcn.h>

namespace kcore {

const kc_native_table *exportedNativeTable() {
    return static_cast<const kc_native_table *>(dlsym(RTLD_DEFAULT, KC_NATIVE_TABLE_SYMBOL));
}

} // namespace kcore
