/*
 * The boundary between the program and the kernel library (kcore.rtl).
 *
 * Only fixed-width integers, plain structs and C function pointers cross it.
 * No exceptions, no C++ types, no toolkit types.
 *
 * Ownership, once for all entries below:
 *  - A text (char *) or buffer (kc_buffer *) or buffer list (kc_buffer_list *)
 *    that the kernel hands back is new and belongs to the caller, who gives it
 *    back through the release service exactly once.
 *  - A text or buffer that the caller passes in is only read during the call;
 *    the kernel keeps no reference to it.
 *  - Buffers passed in must come from the kernel: a command's result, or a
 *    block from the allocate service laid out as a kc_buffer header followed by
 *    its bytes.
 *  - Texts are GBK bytes ending in a zero byte. A null text means the empty text.
 *  - A null buffer means the empty buffer.
 */
#ifndef ROZORAV_KCORE_ABI_H
#define ROZORAV_KCORE_ABI_H

#include <stddef.h>
#include <stdint.h>

#include "kc_command_list.h"
#include "kc_property_list.h"
#include "kc_service_list.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Raised whenever an entry's meaning or a table's layout changes. Both tables
 * that cross the boundary (kc_services and kc_native_table) carry it and their
 * own size, and the side that receives a table checks both before using it. */
#define KC_ABI_VERSION 7u

/* The argument GetStartUp expects; anything else is refused with a null result. */
#define KC_STARTUP_KEY 1000

/* Name of the start-up export of the kernel library module. */
#define KC_STARTUP_EXPORT "GetStartUp"

/* ---- Values ----------------------------------------------------------------- */

/* A byte buffer: `size` bytes at `data`. The header and bytes are one block
 * that the release service frees; `data` may be null when size is 0. */
typedef struct kc_buffer {
    uint64_t size;
    const uint8_t *data;
} kc_buffer;

/* An ordered, counted list of buffers, as split returns it. Releasing the
 * list releases every buffer in it too. */
typedef struct kc_buffer_list {
    uint64_t count;
    kc_buffer **items;
} kc_buffer_list;

typedef enum kc_tag {
    KC_ABSENT = 0,  /* an optional argument left out */
    KC_INTEGER = 1, /* as.integer */
    KC_TEXT = 2,    /* as.text: GBK, zero-terminated */
    KC_BUFFER = 3,  /* as.buffer */
    KC_CONTROL = 4, /* as.control: a unit identifier from the window definition */
    KC_LIST = 5     /* as.list: results only */
} kc_tag;

typedef struct kc_value {
    uint32_t tag; /* kc_tag */
    uint32_t reserved;
    union {
        int64_t integer;
        const char *text;
        const kc_buffer *buffer;
        uint32_t control;
        const kc_buffer_list *list;
    } as;
} kc_value;

/* ---- Identifiers ----------------------------------------------------------- */

/* The main window, and the window's own unit through which its size and state
 * are read and written. Controls are 0x1601xxxx. */
#define KC_MAIN_WINDOW 0x52010001u
#define KC_WINDOW_UNIT 0x06010000u

/* Type identifiers: library number in the high half, kind number in the low. */
#define KC_TYPE_WINDOW 0x00010001u
#define KC_TYPE_EDIT 0x00010005u
#define KC_TYPE_PICTURE 0x00010006u
#define KC_TYPE_LABEL 0x0001000Au
#define KC_TYPE_DIALOG 0x0001001Fu
#define KC_TYPE_BUTTON 0x0001002Du
#define KC_TYPE_TRANSPARENT_LABEL 0x00020005u

/* Event numbers. Negative: common mouse events, handler gets (x, y, buttons).
 * From 0: the kind's own events, handler gets zeros. */
#define KC_EVENT_LEFT_RELEASED (-2)
#define KC_EVENT_DOUBLE_CLICK (-3)
#define KC_EVENT_POINTER_MOVED (-6)
/* Local files were dropped over the window or a control, which hears it when
 * it binds this event (else the window's own unit does); the handler gets the
 * drop point and 0 and reads the paths with KC_CMD_DROPPED_FILES. Files named
 * on the command line arrive once, after the start-up window shows, as a drop
 * on the window's own unit. */
#define KC_EVENT_FILES_DROPPED (-16)
#define KC_EVENT_CLICKED 0
#define KC_EVENT_SIZE_CHANGED 4
/* Since version 6. The right button released over the unit (x, y, buttons),
 * as KC_EVENT_LEFT_RELEASED for the left. */
#define KC_EVENT_RIGHT_RELEASED (-5)
/* Enter (or Return) pressed while an edit box has the keyboard: the box hears
 * it, with zeros. */
#define KC_EVENT_ENTER_PRESSED 5
/* Escape pressed in the main window while no dialog or message is open: the
 * window's own unit hears it, with zeros. The window stays open. */
#define KC_EVENT_ESCAPE_PRESSED 6

/* ---- Properties ------------------------------------------------------------ */

/* Generated from the one list in kc_property_list.h, where each property's
 * kind, range and contract are written. */
#define KC_PROPERTY_ENTRY(number, name, kind, low, high, kept, contract) KC_PROP_##name = number,
typedef enum kc_property { KC_PROPERTY_LIST(KC_PROPERTY_ENTRY) } kc_property;
#undef KC_PROPERTY_ENTRY

#define KC_STATE_NORMAL 1
#define KC_STATE_MINIMISED 2
#define KC_STATE_MAXIMISED 3

/* ---- Commands -------------------------------------------------------------- */

/* Generated from the one list in kc_command_list.h, where each command's
 * arguments, result and contract are written. */
#define KC_COMMAND_ENTRY(number, name, body, kinds, doing, contract) KC_CMD_##name = number,
typedef enum kc_command { KC_COMMAND_LIST(KC_COMMAND_ENTRY) } kc_command;
#undef KC_COMMAND_ENTRY

/* Styles of KC_CMD_MESSAGE_BOX. */
#define KC_BOX_PLAIN 0
#define KC_BOX_OFFER_OPEN 1

/* Results of command, read_property and write_property. */
#define KC_OK 0
#define KC_FAILED 1 /* result holds a reason text (caller releases) when it can */
#define KC_BAD_CALL 2 /* unknown command, property or control, or wrong argument types */

/* ---- Handlers -------------------------------------------------------------- */

/* Every event handler has this shape; the kind's own events pass zeros. */
typedef void (*kc_event_handler)(int32_t x, int32_t y, int32_t buttons);
typedef void (*kc_routine)(void);

/* Work run off the window's thread by the run_job service. `report` may be
 * called from the job's thread at any time with the work done so far and the
 * whole (0 when unknown); `token` is passed back to it unchanged. A job calls
 * no service. */
typedef void (*kc_report_progress)(void *token, uint64_t done, uint64_t total);
typedef void (*kc_job)(void *context, kc_report_progress report, void *token);

/* ---- The service table ----------------------------------------------------- */

/* The fourteen slots, in their fixed order, generated from the one list in
 * kc_service_list.h (each entry's contract is written there). The kernel fills
 * a program's table once, before the program's start routine runs; the slots
 * that no routine of the program names, and the unused ones, stay null.
 * The program's start routine checks `version` and `size` before it calls
 * any slot, and refuses a table of another version or size. */
#define KC_SERVICE_MEMBER(number, name, result, parameters, contract) result(*name) parameters;
#define KC_UNUSED_SERVICE_MEMBER(number) void (*unused##number)(void);
typedef struct kc_services {
    uint32_t version; /* KC_ABI_VERSION of the kernel that filled the table */
    uint32_t size;    /* sizeof(kc_services) as the kernel knows it */
    KC_SERVICE_LIST(KC_SERVICE_MEMBER, KC_UNUSED_SERVICE_MEMBER)
} kc_services;
#undef KC_SERVICE_MEMBER
#undef KC_UNUSED_SERVICE_MEMBER

/* ---- What the program hands the kernel ------------------------------------- */

/* One entry of the program's handler table: the kernel binds an event stored
 * with handler offset `offset` to `handler`. */
typedef struct kc_handler_entry {
    uint32_t offset;
    kc_event_handler handler;
} kc_handler_entry;

/* A picture: a complete GIF stream. */
typedef struct kc_picture {
    const uint8_t *data;
    uint64_t size;
} kc_picture;

/* The program's native side, which the stored image names by offsets only.
 * The executable exports it under KC_NATIVE_TABLE_SYMBOL; the kernel finds it
 * there, refuses it unless its magic, version, size and services_size are its
 * own, and checks that `image` is the image the launcher hands over. */
#define KC_NATIVE_TABLE_SYMBOL "kc_native"

typedef struct kc_native_table {
    char magic[4];          /* "WJnt" */
    uint32_t abi_version;   /* KC_ABI_VERSION the program was built against */
    uint32_t size;          /* sizeof(kc_native_table) as the program knows it */
    uint32_t services_size; /* sizeof(kc_services) as the program knows it: the room at `services` */
    const uint8_t *image;   /* the program image: "WJ\0\0", header, sections */
    uint64_t image_size;
    kc_services *services;  /* the image's service slots, in memory */
    void *state;            /* the image's program-wide slots, in memory, one */
    uint64_t state_size;    /* pointer wide each: at least slots x pointer size */
    const kc_handler_entry *routines; /* every entry of the handler table, by offset */
    uint32_t routine_count;
    uint32_t icon_count;
    const kc_picture *icons; /* the program's icon in several sizes */
} kc_native_table;

/* The kernel's start routine: takes the program image's address; never
 * returns on success. */
typedef void (*kc_start_routine)(const void *image);

/* The start-up export: called with KC_STARTUP_KEY; returns the start routine,
 * or null to refuse (a wrong key, or a program image it cannot load, whose
 * reason goes to standard error). */
typedef kc_start_routine (*kc_startup_export)(int32_t key);

#ifdef __cplusplus
}

/* Slot n sits n - 1 pointers after the first: the list's numbers are its order. */
#define KC_SLOT_IN_PLACE(number, name)                                                             \
    static_assert(offsetof(kc_services, name) ==                                                   \
                      offsetof(kc_services, runtime_error) + ((number)-1) * sizeof(void (*)(void)), \
                  "service " #name " is not in slot " #number);
#define KC_SERVICE_IN_PLACE(number, name, result, parameters, contract) KC_SLOT_IN_PLACE(number, name)
#define KC_UNUSED_IN_PLACE(number) KC_SLOT_IN_PLACE(number, unused##number)
KC_SERVICE_LIST(KC_SERVICE_IN_PLACE, KC_UNUSED_IN_PLACE)
#undef KC_SLOT_IN_PLACE
#undef KC_SERVICE_IN_PLACE
#undef KC_UNUSED_IN_PLACE
#endif

#endif
