/*
 * Fills, on the first request only, one kc_program record that describes the program to the
 * kernel: magic, ABI version, services, start routine, handler table, the window's units and three
 * icons. rozorav_program_image returns that record's address.
 */
#include "program_image.h"

#include "handlers.h"
#include "program_state.h"
#include "skin_pictures.h"
#include "window_table.h"

namespace rozorav {
namespace {

kc_picture iconOf(int size) {
    auto bytes = skin::icon(size);
    return kc_picture{bytes.data(), bytes.size()};
}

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
    // The icons are static, so the pointer stored in p.icons outlives this call.
    static const kc_picture icons[] = {iconOf(16), iconOf(32), iconOf(48)};
    p.icons = icons;
    p.icon_count = 3;
    return p;
}

} // namespace
} // namespace rozorav

extern "C" const void *rozorav_program_image(void) {
    // The record is built on the first call, and every call returns the same address.
    static const kc_program program = rozorav::describe();
    return &program;
}
