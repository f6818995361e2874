/*
 * One unit of the window definition as it is held in memory: what the image's
 * reader gives, what the window table is written from and what the kernel
 * library builds the window from. It never crosses the boundary itself: the
 * kernel reads the units out of the stored image.
 */
#ifndef ROZORAV_WINDOW_UNIT_H
#define ROZORAV_WINDOW_UNIT_H

#include "kcore_abi.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct kc_binding {
    int32_t event;           /* KC_EVENT_* */
    uint32_t handler_offset; /* names an entry of the handler table */
} kc_binding;

#define KC_UNIT_VISIBLE 1u
#define KC_UNIT_FOCUSABLE 2u

#define KC_COLOUR_DEFAULT 0xFF000000u

/* One unit of the window definition: the window's own unit or a control.
 * Kind-specific fields that a kind does not use are zero. */
typedef struct kc_unit {
    uint32_t id;             /* KC_WINDOW_UNIT or 0x1601xxxx */
    uint32_t type;           /* KC_TYPE_* */
    const char *name;        /* GBK unit name; empty for the window's own unit */
    int32_t left, top, width, height;
    uint32_t parent;         /* identifier of the parent control; 0 = the window */
    uint32_t flags;          /* KC_UNIT_* */
    const kc_binding *bindings;
    uint32_t binding_count;
    uint32_t display_mode;   /* picture box: 0 top-left, 1 stretched, 2 centred */
    uint32_t back_colour;    /* window, label, edit box: 0x00BBGGRR or KC_COLOUR_DEFAULT */
    uint32_t text_colour;    /* label, edit box, transparent label */
    const char *text;        /* caption, content or title text, GBK */
    kc_picture picture;      /* background picture, picture, or normal face */
    kc_picture lit_picture;  /* graphic button: lit face */
} kc_unit;

#ifdef __cplusplus
}
#endif

#endif
