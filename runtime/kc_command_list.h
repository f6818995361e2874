/*
 * The commands of the command service, listed once. The kc_command enum
 * (kcore_abi.h), the kernel's command table with the kinds of each argument
 * (checked before any body runs), the declarations of the kernel's bodies,
 * the fake kernel's table and the names the program side reports a refused
 * call under are all generated from this list.
 *
 * A command's number is law once published: a new command takes the next
 * number, goes at the end, and raises KC_ABI_VERSION. Adding a command is one
 * entry here plus its body in the kernel (kcore::commands::body).
 *
 * Expand with one macro of your own:
 *   COMMAND(number, NAME, body, (kind, kind, kind), "doing", "contract")
 *     body   the name of the kernel's function that does the work
 *     kinds  what each of the (at most three) arguments must be, one of
 *            Nothing (absent or left out), Text (or absent: the empty text),
 *            Buffer (or absent: the empty buffer), Integer, OptionalInteger
 *            (or absent), ColourPart (an integer 0 to 255), Window (the
 *            control KC_MAIN_WINDOW), Dialog (a common dialog unit)
 *     doing  what the program was doing, for the message when the call is
 *            refused or fails without a way to tell it
 */
#ifndef ROZORAV_KC_COMMAND_LIST_H
#define ROZORAV_KC_COMMAND_LIST_H

/* clang-format off */
#define KC_COMMAND_LIST(COMMAND)                                                                    \
    COMMAND(1, READ_FILE, readFile, (Text, Nothing, Nothing), "reading a file",                     \
            "(text path) -> buffer. Fails with a reason text when the file cannot be read "         \
            "whole; an existing empty file reads as the empty buffer.")                             \
    COMMAND(2, WRITE_FILE, writeFile, (Text, Buffer, Nothing), "writing a file",                    \
            "(text path, buffer) -> integer 1. Atomic: the target is replaced only by complete "    \
            "content. Fails with a reason text; the target is then untouched.")                     \
    COMMAND(3, BUFFER_LENGTH, bufferLength, (Buffer, Nothing, Nothing), "measuring a buffer",       \
            "(buffer) -> integer byte count")                                                       \
    COMMAND(4, LEFT_PART, leftPart, (Buffer, Integer, Nothing), "cutting a buffer",                 \
            "(buffer, integer n) -> buffer of the first n bytes (all when n > size, none when "     \
            "n <= 0)")                                                                              \
    COMMAND(5, RIGHT_PART, rightPart, (Buffer, Integer, Nothing), "cutting a buffer",               \
            "(buffer, integer n) -> buffer of the last n bytes (same clamping)")                    \
    COMMAND(6, TEXT_TO_BUFFER, textToBuffer, (Text, Nothing, Nothing),                              \
            "turning a text into a buffer", "(text) -> buffer of the text's bytes, no terminator")  \
    COMMAND(7, SPLIT_BUFFER, splitBuffer, (Buffer, Buffer, Nothing), "splitting a buffer",          \
            "(buffer, buffer separator, absent) -> list. Every position at which the separator "    \
            "starts is an occurrence, overlapping ones included; the pieces are the stretches "     \
            "before the first, between consecutive occurrences (empty where they touch or "         \
            "overlap) and after the last, the empty ones at either end kept. An empty separator "   \
            "gives the whole buffer as one piece.")                                                 \
    COMMAND(8, MESSAGE_BOX, messageBox, (Text, OptionalInteger, Text), "showing a message box",     \
            "(text, integer style, text path | text choice | absent) -> integer 1, or 2 when "      \
            "the choice was taken; modal, returns once closed. Style KC_BOX_PLAIN shows the "       \
            "text with one OK button; KC_BOX_OFFER_OPEN also offers to open the file at `path` "    \
            "(GB18030) with the desktop's default program, or its folder, and does so when "        \
            "chosen; KC_BOX_OFFER_CHOICE shows OK (the default, and Escape) beside a button "       \
            "reading `choice` (GBK) and returns 2 when that button was pressed.")                   \
    COMMAND(9, COLOUR, colour, (ColourPart, ColourPart, ColourPart), "making a colour",             \
            "(integer red, integer green, integer blue) -> integer 0x00BBGGRR")                     \
    COMMAND(10, SHOW_DIALOG, showDialog, (Dialog, Nothing, Nothing), "showing a dialog",            \
            "(control dialog) -> integer 1 when the user confirmed a file, else 0")                 \
    COMMAND(11, CLOSE_WINDOW, closeWindow, (Window, Nothing, Nothing), "closing the window",        \
            "(control window, absent) -> integer 1; closing the start-up window ends the loop")     \
    COMMAND(12, SEED_RANDOM, seedRandom, (OptionalInteger, Nothing, Nothing),                       \
            "seeding random numbers",                                                               \
            "(integer seed | absent) -> integer 1; absent seeds from the system's entropy")         \
    COMMAND(13, RANDOM_INTEGER, randomInteger, (Integer, Integer, Nothing),                         \
            "drawing a random number", "(integer low, integer high) -> integer in [low, high]")     \
    COMMAND(14, DROPPED_FILES, droppedFiles, (Nothing, Nothing, Nothing),                           \
            "handing out the dropped files",                                                        \
            "() -> list: the paths of the files of the drop being handled, in the order "           \
            "dropped, each a buffer of its GB18030 bytes (no terminator); an empty list outside "   \
            "a drop.")                                                                             \
    COMMAND(15, POPUP_MENU, popupMenu, (Text, Nothing, Nothing), "showing a menu",                  \
            "(text items) -> integer. The items are the text's lines (separated by \"\\n\"), "    \
            "shown as a menu at the pointer; modal, returns once the menu closes: the number "     \
            "of the item chosen, counted from 1, or 0 when none was (Escape, a click "             \
            "elsewhere). An empty text shows no menu and gives 0.")                                \
    COMMAND(16, VIEW_FILE, viewFile, (Text, Nothing, Nothing), "starting the viewer",               \
            "(text path) -> integer 1. Starts the viewer, rozorav-view from the running "          \
            "program's folder, on the file at `path` (GB18030) and does not wait for it. Fails "   \
            "with a reason text when the viewer cannot be started.")
/* clang-format on */

#endif
