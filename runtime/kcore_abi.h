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

#include "kc_service_list.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Raised whenever an entry's meaning or a table's layout changes. Both tables
 * that cross the boundary (kc_services and kc_native_table) carry it and their
 * own size, and the side that receives a table checks both before using it. */
#define KC_ABI_VERSION 6u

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

typedef enum kc_property {
    KC_PROP_LEFT = 1,        /* integer */
    KC_PROP_TOP = 2,         /* integer */
    KC_PROP_WIDTH = 3,       /* integer */
    KC_PROP_HEIGHT = 4,      /* integer */
    KC_PROP_TEXT = 5,        /* text: caption of a label, content of an edit box */
    KC_PROP_BACK_COLOUR = 6, /* integer 0x00BBGGRR */
    KC_PROP_WINDOW_STATE = 7,/* integer: 1 normal, 2 minimised, 3 maximised */
    KC_PROP_DIALOG_MODE = 8, /* integer: 0 open, 1 save */
    KC_PROP_FILE_NAME = 9,   /* text: the dialog's chosen path (GB18030, which holds any name) */
    /* text: the file types a dialog offers, Qt filter syntax joined by ";;"
     * ("Pictures (*.png *.gif);;All files (*)"); empty offers any file.
     * Writing it brings back the index chosen last time with the same text. */
    KC_PROP_FILE_TYPES = 10,
    /* integer >= 0: the offered type chosen, read after the dialog; after a
     * write of KC_PROP_FILE_TYPES never chosen from, it reads -1 (the dialog
     * then starts on the first type) */
    KC_PROP_FILE_TYPE_INDEX = 11,
    /* text: the path a save dialog proposes; empty: none. A save starts in
     * that path's folder, or for a bare name (or none) in the folder of
     * KC_PROP_FILE_NAME; an open starts there too, its name field empty.
     * Choosing another type leaves the name field as it was. */
    KC_PROP_PROPOSED_NAME = 12
} kc_property;

#define KC_STATE_NORMAL 1
#define KC_STATE_MINIMISED 2
#define KC_STATE_MAXIMISED 3

/* ---- Commands -------------------------------------------------------------- */

typedef enum kc_command {
    /* (text path) -> buffer. Fails with a reason text when the file cannot be
     * read whole; an existing empty file reads as the empty buffer. */
    KC_CMD_READ_FILE = 1,
    /* (text path, buffer) -> integer 1. Atomic: the target is replaced only by
     * complete content. Fails with a reason text; the target is then untouched. */
    KC_CMD_WRITE_FILE = 2,
    /* (buffer) -> integer byte count */
    KC_CMD_BUFFER_LENGTH = 3,
    /* (buffer, integer n) -> buffer of the first n bytes (all when n > size, none when n <= 0) */
    KC_CMD_LEFT_PART = 4,
    /* (buffer, integer n) -> buffer of the last n bytes (same clamping) */
    KC_CMD_RIGHT_PART = 5,
    /* (text) -> buffer of the text's bytes, no terminator */
    KC_CMD_TEXT_TO_BUFFER = 6,
    /* (buffer, buffer separator, absent) -> list. Every position at which the
     * separator starts is an occurrence, overlapping ones included; the pieces
     * are the stretches before the first, between consecutive occurrences
     * (empty where they touch or overlap) and after the last, the empty ones at
     * either end kept. An empty separator gives the whole buffer as one piece. */
    KC_CMD_SPLIT_BUFFER = 7,
    /* (text, integer style, text path | absent) -> integer 1; modal, returns
     * once closed. Style KC_BOX_PLAIN shows the text with one OK button;
     * KC_BOX_OFFER_OPEN also offers to open the file at `path` (GB18030) with
     * the desktop's default program, or its folder, and does so when chosen. */
    KC_CMD_MESSAGE_BOX = 8,
    /* (integer red, integer green, integer blue) -> integer 0x00BBGGRR */
    KC_CMD_COLOUR = 9,
    /* (control dialog) -> integer 1 when the user confirmed a file, else 0 */
    KC_CMD_SHOW_DIALOG = 10,
    /* (control window, absent) -> integer 1; closing the start-up window ends the loop */
    KC_CMD_CLOSE_WINDOW = 11,
    /* (integer seed | absent) -> integer 1; absent seeds from the system's entropy */
    KC_CMD_SEED_RANDOM = 12,
    /* (integer low, integer high) -> integer in [low, high] */
    KC_CMD_RANDOM_INTEGER = 13,
    /* () -> list: the paths of the files of the drop being handled, in the
     * order dropped, each a buffer of its GB18030 bytes (no terminator); an
     * empty list outside a drop. */
    KC_CMD_DROPPED_FILES = 14
} kc_command;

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
