/*
 * Finds the native table among the running executable's own exports by symbol name, through
 * GetProcAddress.
 */
#include "kernel/core/image_loader.h"

#include <windows.h>

namespace kcore {

const kc_native_table *exportedNativeTable() {
    return reinterpret_cast<const kc_native_table *>(
        GetProcAddress(GetModuleHandleW(nullptr), KC_NATIVE_TABLE_SYMBOL));
}

} // namespace kcore
