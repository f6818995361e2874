#include "program_image.h"

#include "handlers.h"
#include "program_state.h"
#include "window_table.h"

namespace rozorav {
namespace {

kc_program describe() {
    kc_program p{};
    p.magic[0] = 'W';
    p.magic[1] = 'J';
    p.abi_version = KC_ABI_VERSION;
    p.services = &services;
    p.start = &rozorav_start;
    p.handlers = handlerTable().data();
    p.handler_count = static_cast<uint32_t>(handlerTable().size());
    p.units = mainWindowUnits().data();
    p.unit_count = static_cast<uint32_t>(mainWindowUnits().size());
    return p;
}

} // namespace
} // namespace rozorav

extern "C" const void *rozorav_program_image(void) {
    static const kc_program program = rozorav::describe();
    return &program;
}
