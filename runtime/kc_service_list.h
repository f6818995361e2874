/*
 * The kernel library's services, listed once. The service table (struct
 * kc_services in kcore_abi.h), the kernel's filling of it, the slot names the
 * tools print and the loader's slot mapping are all generated from this list.
 *
 * The order is law: the entry numbered n is slot n of the table. Unused slots
 * keep their place. A new service goes at the end only, with the next number,
 * and raises KC_ABI_VERSION. Adding a service is one entry here plus its body
 * in the kernel (kernel/services.cpp).
 *
 * Expand with two macros of your own:
 *   SERVICE(number, name, result, (parameters), "contract")
 *   UNUSED(number)
 * Every service may be called only on the thread of the message loop.
 */
#ifndef ROZORAV_KC_SERVICE_LIST_H
#define ROZORAV_KC_SERVICE_LIST_H

/* clang-format off */
#define KC_SERVICE_LIST(SERVICE, UNUSED)                                                          \
    SERVICE(1, runtime_error, void, (int32_t code),                                               \
            "Reports runtime error `code` (1: array index out of range; 2: a service refused a "  \
            "call of the program) on standard error and ends the process with 255; no return.")   \
    UNUSED(2)                                                                                     \
    UNUSED(3)                                                                                     \
    SERVICE(4, command, int32_t,                                                                  \
            (int32_t command, const kc_value *args, uint32_t count, kc_value *result),            \
            "Runs a command; `result` receives what it gives back (new texts, buffers and lists " \
            "belong to the caller). KC_OK, KC_FAILED (result holds a reason text, or is absent) " \
            "or KC_BAD_CALL.")                                                                    \
    SERVICE(5, read_property, int32_t,                                                            \
            (uint32_t window, uint32_t control, int32_t property, kc_value *out),                \
            "Reads a property into `out`; a text comes back new. KC_OK, KC_FAILED (out holds a "  \
            "reason text) or KC_BAD_CALL.")                                                       \
    SERVICE(6, write_property, int32_t,                                                           \
            (uint32_t window, uint32_t control, int32_t property, const kc_value *value),         \
            "Writes a property; takes effect at once. KC_OK, or KC_BAD_CALL for a value of the "  \
            "wrong kind or wider than the property holds (never truncated).")                     \
    SERVICE(7, allocate, void *, (uint64_t size),                                                 \
            "Allocates a zeroed block of `size` bytes; null when out of memory.")                 \
    UNUSED(8)                                                                                     \
    SERVICE(9, release, void, (const void *block),                                                \
            "Releases a block, text, buffer or list that the kernel or allocate handed out; "    \
            "null is ignored.")                                                                   \
    SERVICE(10, exit, void, (int32_t code),                                                       \
            "Ends the process with `code` after running the shutdown routine; no return.")        \
    SERVICE(11, message_loop, int32_t, (int32_t flags),                                           \
            "Runs the message loop until the start-up window is closed.")                         \
    SERVICE(12, show_startup_window, int32_t, (void),                                             \
            "Builds and shows the start-up window; its first sizing runs the size-changed "      \
            "handler before it is shown. Returns KC_OK.")                                         \
    SERVICE(13, register_shutdown, void, (kc_routine routine),                                    \
            "Registers the routine run once when the program ends.")                             \
    SERVICE(14, run_job, int32_t, (kc_job job, void *context),                                    \
            "Runs `job(context, ...)` on a worker thread while the window keeps painting, shows " \
            "a busy cursor and, for long work, a progress strip; the action labels ignore "       \
            "clicks meanwhile. Returns KC_OK once the job has ended.")
/* clang-format on */

/* The stored image keeps a service slot in 4 bytes: slot n sits at offset 4 (n - 1). */
#define KC_STORED_SERVICE_SLOT_BYTES 4u
#define KC_SERVICE_SLOT_AT_STORED_OFFSET(offset) ((offset) / KC_STORED_SERVICE_SLOT_BYTES + 1u)
#define KC_STORED_OFFSET_OF_SERVICE_SLOT(number) (((number) - 1u) * KC_STORED_SERVICE_SLOT_BYTES)

#endif
