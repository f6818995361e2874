/*
 * The properties of the window's units, listed once. The kc_property enum
 * (kcore_abi.h), the kernel's check of every value written, the fields a
 * unit keeps and their reading and writing, and the fake kernel's table are
 * all generated from this list.
 *
 * A property's number is law once published: a new property takes the next
 * number, goes at the end, and raises KC_ABI_VERSION. A property that the
 * unit keeps needs nothing but its entry here; one that the window itself
 * holds also needs its reading and writing in each kernel's window.
 *
 * Expand with one macro of your own:
 *   PROPERTY(number, NAME, kind, low, high, kept, "contract")
 *     kind     INTEGER, or TEXT (GBK; absent writes the empty text)
 *     low/high the integers a write may give, both ends included (0, 0 for a text)
 *     kept     KEPT(field): the unit's field that keeps what was written,
 *              read back as written unless the window answers first; or
 *              NOT_KEPT when only the window holds it
 */
#ifndef ROZORAV_KC_PROPERTY_LIST_H
#define ROZORAV_KC_PROPERTY_LIST_H

#include <stdint.h>

/* clang-format off */
#define KC_PROPERTY_LIST(PROPERTY)                                                                  \
    PROPERTY(1, LEFT, INTEGER, INT32_MIN, INT32_MAX, NOT_KEPT, "integer")                           \
    PROPERTY(2, TOP, INTEGER, INT32_MIN, INT32_MAX, NOT_KEPT, "integer")                            \
    PROPERTY(3, WIDTH, INTEGER, INT32_MIN, INT32_MAX, NOT_KEPT, "integer")                          \
    PROPERTY(4, HEIGHT, INTEGER, INT32_MIN, INT32_MAX, NOT_KEPT, "integer")                         \
    PROPERTY(5, TEXT, TEXT, 0, 0, KEPT(text),                                                       \
             "text: caption of a label, content of an edit box")                                    \
    PROPERTY(6, BACK_COLOUR, INTEGER, 0, 0xFFFFFF, KEPT(backColour),                                \
             "integer 0x00BBGGRR; reads KC_COLOUR_DEFAULT until written")                           \
    PROPERTY(7, WINDOW_STATE, INTEGER, KC_STATE_NORMAL, KC_STATE_MAXIMISED, NOT_KEPT,               \
             "integer: 1 normal, 2 minimised, 3 maximised; the window's own unit only")             \
    PROPERTY(8, DIALOG_MODE, INTEGER, 0, 1, KEPT(dialogMode), "integer: 0 open, 1 save")            \
    PROPERTY(9, FILE_NAME, TEXT, 0, 0, KEPT(fileName),                                              \
             "text: the dialog's chosen path (GB18030, which holds any name)")                      \
    PROPERTY(10, FILE_TYPES, TEXT, 0, 0, KEPT(fileTypes),                                           \
             "text: the file types a dialog offers, Qt filter syntax joined by \";;\" "             \
             "(\"Pictures (*.png *.gif);;All files (*)\"); empty offers any file. Writing it "      \
             "brings back the index chosen last time with the same text.")                          \
    PROPERTY(11, FILE_TYPE_INDEX, INTEGER, 0, INT32_MAX, KEPT(typeIndex),                           \
             "integer >= 0: the offered type chosen, read after the dialog; after a write of "      \
             "KC_PROP_FILE_TYPES never chosen from, it reads -1 (the dialog then starts on the "    \
             "first type)")                                                                         \
    PROPERTY(12, PROPOSED_NAME, TEXT, 0, 0, KEPT(proposedName),                                     \
             "text: the path a save dialog proposes; empty: none. A save starts in that path's "    \
             "folder, or for a bare name (or none) in the folder of KC_PROP_FILE_NAME; an open "    \
             "starts there too, its name field empty. Choosing another type leaves the name "       \
             "field as it was.")                                                                    \
    PROPERTY(13, SECRET, INTEGER, 0, 1, KEPT(secret),                                               \
             "integer: 1 hides an edit box's content behind dots, with an eye at its right end "    \
             "that shows it while held or until clicked again; 0 shows it (as at start). Only "     \
             "edit boxes show it. Since version 7.")
/* clang-format on */

#endif
