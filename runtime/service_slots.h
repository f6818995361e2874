// The service slots by number and name, generated from the one list
// (kc_service_list.h), for the program's description, the kernel's loader and
// the tools.
#pragma once

#include "kcore_abi.h"

#include <cstddef>
#include <cstdint>

namespace rozorav::service_slots {

// slot numbers by service name: service_slots::command == 4
#define ROZORAV_SLOT_NUMBER(number, name, result, parameters, contract)                            \
    inline constexpr uint32_t name = number;
#define ROZORAV_NO_NUMBER(number)
KC_SERVICE_LIST(ROZORAV_SLOT_NUMBER, ROZORAV_NO_NUMBER)
#undef ROZORAV_SLOT_NUMBER
#undef ROZORAV_NO_NUMBER

struct Slot {
    uint32_t number;
    const char *name;     // null for an unused slot
    const char *contract; // null for an unused slot
    size_t offset;        // of its member in kc_services
};

// Every slot in table order, unused ones included.
inline constexpr Slot all[] = {
#define ROZORAV_SLOT(number, name, result, parameters, contract)                                   \
    {number, #name, contract, offsetof(kc_services, name)},
#define ROZORAV_UNUSED_SLOT(number)                                                                \
    {number, nullptr, nullptr, offsetof(kc_services, unused##number)},
    KC_SERVICE_LIST(ROZORAV_SLOT, ROZORAV_UNUSED_SLOT)
#undef ROZORAV_SLOT
#undef ROZORAV_UNUSED_SLOT
};

inline constexpr uint32_t count = sizeof(all) / sizeof(all[0]);

// The name of slot `number`; null for an unused slot or a number outside the table.
constexpr const char *nameOf(uint32_t number) {
    return number >= 1 && number <= count ? all[number - 1].name : nullptr;
}

// The slot a stored service-slot reference names.
constexpr uint32_t atStoredOffset(uint32_t offset) {
    return KC_SERVICE_SLOT_AT_STORED_OFFSET(offset);
}

} // namespace rozorav::service_slots
