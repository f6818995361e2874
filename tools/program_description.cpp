/*
 * Builds the image::ProgramDescription that the image builder writes: the main window's unit
 * table, the count of service slots, and one Routine per handler-table entry listing the service
 * slots, units, constant texts and program-wide slots it uses. Helpers in the anonymous namespace
 * assemble Routines. eventHandler fills the shared fields, command and dropHandler add fixed
 * service, unit and text lists, and backToPathStep adds labels with their step texts.
 * programDescription lists ten event handlers, then appends start, shutdown, drop, back-to-path
 * and menu routines, each placed by its handler offset.
 */
#include "program_description.h"

#include "handlers.h"
#include "texts.h"
#include "protected_format.h"
#include "service_slots.h"
#include "texts.h"
#include "units.h"
#include "window_table.h"

#include <string>

namespace rozorav {
namespace {

using image::Role;
using image::Routine;
using image::UnitUse;

// Service slot numbers, from the one list of services.
namespace slot = service_slots;

// Program-wide slots.
namespace state {
// Six program-wide slot numbers, 0 to 5, which routines name in stateSlots; shutdown names four of
// them and leaves out fileLength and headLength.
constexpr uint32_t loadedFile = 0, fileLength = 1, headLength = 2, headBytes = 3, tailBytes = 4,
                   protectedBytes = 5;
}

// Every property call names the main window as well as the unit.
const UnitUse kMainWindow{KC_MAIN_WINDOW, KC_TYPE_WINDOW};
// Named by unit::window rather than KC_MAIN_WINDOW, so a routine listing both names two
// window-typed units.
const UnitUse kWindowUnit{unit::window, KC_TYPE_WINDOW};
// picture, label and edit pair an id with its unit type, so the unit lists below read by role.
UnitUse picture(uint32_t id) {
    return {id, KC_TYPE_PICTURE};
}
UnitUse label(uint32_t id) {
    return {id, KC_TYPE_LABEL};
}
UnitUse edit(uint32_t id) {
    return {id, KC_TYPE_EDIT};
}
// The dialog unit, named by both commands and by every drop-handler routine.
const UnitUse kDialog{unit::dialog1, KC_TYPE_DIALOG};

// Moves the two lists in and leaves texts and stateSlots empty for the caller to fill.
Routine eventHandler(uint32_t offset, std::vector<uint32_t> services, std::vector<UnitUse> units) {
    Routine r;
    r.offset = offset;
    r.role = Role::EventHandler;
    r.services = std::move(services);
    r.units = std::move(units);
    return r;
}

// The two commands share the path step, the file-failure report and the marker.
Routine command(uint32_t offset, uint32_t actionLabel, std::vector<std::string> texts,
                std::vector<uint32_t> stateSlots) {
    // Both commands share these six services and five units; only the action label differs, label1
    // for encrypt and label2 for decrypt in programDescription.
    Routine r = eventHandler(
        offset,
        {slot::command, slot::read_property, slot::write_property, slot::allocate, slot::release,
         slot::run_job},
        {kMainWindow, label(actionLabel), edit(unit::edit3), kDialog, edit(unit::edit1)});
    // The shared texts are appended after the caller's own texts, so each command's texts come
    // first and "\n" comes last.
    texts.insert(texts.end(),
                 {std::string(protect::marker), texts::passwordUnencodable.chinese,
                  texts::outOfMemory.chinese, texts::cannotRead.chinese, texts::cannotSave.chinese,
                  texts::wrongPassword.chinese, texts::passwordNeeded.chinese, texts::damagedFile.chinese, "\n"});
    r.texts = std::move(texts);
    r.stateSlots = std::move(stateSlots);
    return r;
}

// A drop does either command's path step, or both commands' work on several
// files with their messages and a summary.
Routine dropHandler(uint32_t offset) {
    // Unlike command, names both action labels, because a drop may run either command's path step.
    Routine r = eventHandler(offset,
                             {slot::command, slot::read_property, slot::write_property,
                              slot::allocate, slot::release, slot::run_job},
                             {kMainWindow, label(unit::label1), label(unit::label2),
                              edit(unit::edit3), kDialog, edit(unit::edit1)});
    // A fixed list that takes no caller texts, so all three drop handlers and loadTypedPath name
    // identical texts.
    r.texts = {
        texts::encryptPictureStep.chinese,     texts::decryptPictureStep.chinese, std::string(protect::marker),
        texts::passwordUnencodable.chinese, texts::passwordNeeded.chinese,  texts::passwordHoldsMarker.chinese,
        texts::cannotRestoreLater.chinese,  texts::cannotRead.chinese,      texts::cannotSave.chinese,
        texts::cannotProtect.chinese,       texts::outOfMemory.chinese,     texts::wrongPassword.chinese,
        texts::legacyWrongPassword.chinese, texts::damagedFile.chinese,     texts::protectTypes.chinese,
        texts::summaryDone.chinese,         texts::summarySkipped.chinese,  texts::summaryPieces.chinese,
        texts::skippedNote.chinese,         texts::summaryFailed.chinese,   texts::summaryEnd.chinese,
        texts::nameAndReason.chinese,       texts::moreFailures.chinese,    "\n",
        texts::removeOriginal.chinese, texts::removeOriginals.chinese,
        texts::originalRemoved.chinese, texts::originalKept.chinese,
        texts::removedCount.chinese, texts::keptCount.chinese, texts::keptEnd.chinese};
    // Only loadedFile; the encrypt command alone names the length and byte slots.
    r.stateSlots = {state::loadedFile};
    return r;
}

// A label at its second step reads its first again.
Routine backToPathStep(uint32_t offset, std::vector<uint32_t> labels) {
    // Starts with only the main window; the loop below appends each label after it.
    Routine r = eventHandler(offset, {slot::read_property, slot::write_property, slot::release},
                             {kMainWindow});
    // Each label adds its path-step text and then its picture-step text; label1 takes the encrypt
    // pair and any other id the decrypt pair. For {label1, label2} the units are {main window,
    // label1, label2} and the texts are encryptPathStep, encryptPictureStep, decryptPathStep,
    // decryptPictureStep.
    for (uint32_t id : labels) {
        r.units.push_back(label(id));
        if (id == unit::label1)
            r.texts.insert(r.texts.end(), {texts::encryptPathStep.chinese, texts::encryptPictureStep.chinese});
        else
            r.texts.insert(r.texts.end(), {texts::decryptPathStep.chinese, texts::decryptPictureStep.chinese});
    }
    return r;
}

} // namespace

image::ProgramDescription programDescription() {
    // Held as a vector so that several eventHandler calls can take it; each call receives its own
    // copy because the parameter is taken by value.
    const uint32_t commandAndWrite[] = {slot::command, slot::write_property};
    const std::vector<uint32_t> commandThenWrite(std::begin(commandAndWrite),
                                                 std::end(commandAndWrite));

    image::ProgramDescription p;
    // These units view the window table, which lives for the whole program.
    p.units = mainWindowUnits();
    p.serviceSlots = service_slots::count; // every slot of the list, run_job included
    // Ten event handlers, matching the header's assertion that the start entry sits at
    // entryOffset(10).
    p.routines = {
        eventHandler(handler::sizeChanged, {slot::read_property, slot::write_property},
                     {kMainWindow, kWindowUnit, picture(unit::picture1), picture(unit::picture2),
                      picture(unit::picture4), picture(unit::picture5), picture(unit::picture6),
                      picture(unit::picture7), picture(unit::picture8), picture(unit::picture9),
                      edit(unit::edit1), edit(unit::edit3), label(unit::label1),
                      label(unit::label2)}),
        eventHandler(handler::randomSize, commandThenWrite, {kMainWindow, kWindowUnit}),
        eventHandler(handler::restLabels, commandThenWrite,
                     {kMainWindow, label(unit::label1), label(unit::label2)}),
        eventHandler(handler::highlightLabel2, commandThenWrite,
                     {kMainWindow, label(unit::label2)}),
        command(handler::decrypt, unit::label2,
                {texts::decryptPathStep.chinese, texts::decryptPictureStep.chinese, texts::legacyWrongPassword.chinese,
                 texts::decryptDone.chinese},
                {state::loadedFile}),
        eventHandler(handler::highlightLabel1, commandThenWrite,
                     {kMainWindow, label(unit::label1)}),
        command(handler::encrypt, unit::label1,
                {texts::encryptPathStep.chinese, texts::encryptPictureStep.chinese, texts::encryptDone.chinese,
                 texts::cannotRestoreLater.chinese, texts::passwordHoldsMarker.chinese,
                 texts::cannotProtect.chinese, texts::pictureTypes.chinese, texts::protectTypes.chinese,
                 texts::removeOriginal.chinese, texts::removeOriginals.chinese,
                 texts::originalRemoved.chinese, texts::originalKept.chinese,
                 texts::removedCount.chinese, texts::keptCount.chinese, texts::keptEnd.chinese},
                {state::loadedFile, state::fileLength, state::headLength, state::headBytes,
                 state::tailBytes, state::protectedBytes}),
        eventHandler(handler::minimise, {slot::write_property}, {kMainWindow, kWindowUnit}),
        eventHandler(handler::toggleMaximise, {slot::read_property, slot::write_property},
                     {kMainWindow, kWindowUnit}),
        eventHandler(handler::close, {slot::command}, {kMainWindow}),
    };

    // Start names only services, with no units, texts or program-wide slots.
    Routine start;
    start.offset = kStartEntry;
    start.role = Role::Start;
    start.services = {slot::register_shutdown, slot::show_startup_window, slot::message_loop,
                      slot::exit};
    p.routines.push_back(std::move(start));

    // Shutdown uses only release, over the four slots it names.
    Routine shutdown;
    shutdown.offset = kShutdownEntry;
    shutdown.role = Role::Shutdown;
    shutdown.services = {slot::release};
    shutdown.stateSlots = {state::loadedFile, state::headBytes, state::tailBytes,
                           state::protectedBytes};
    p.routines.push_back(std::move(shutdown));

    // The three drop routines have the same description and differ only in offset.
    p.routines.push_back(dropHandler(handler::dropOnEncrypt));
    p.routines.push_back(dropHandler(handler::dropOnDecrypt));
    p.routines.push_back(dropHandler(handler::dropElsewhere));
    // Escape, and a right-click on either action label: back to the path step.
    p.routines.push_back(backToPathStep(handler::backToPathSteps, {unit::label1, unit::label2}));
    // label1BackToPath carries only label1's step texts.
    p.routines.push_back(backToPathStep(handler::label1BackToPath, {unit::label1}));
    // A right-click on the decrypt label: its menu, 查看 the path box's file
    // and, at the second step, back to the path step.
    Routine label2Menu = backToPathStep(handler::label2BackToPath, {unit::label2});
    // Extends the decrypt label's back-to-path description with the command service, the path box
    // edit1 and the menu texts, which are appended after the decrypt step texts with "\n" last.
    label2Menu.services.push_back(slot::command);
    label2Menu.units.push_back(edit(unit::edit1));
    label2Menu.texts.insert(label2Menu.texts.end(),
                            {texts::viewItem.chinese, texts::chooseAnotherItem.chinese,
                             texts::noProtectedFile.chinese, texts::cannotStartViewer.chinese,
                             texts::cannotRead.chinese, "\n"});
    p.routines.push_back(std::move(label2Menu));
    // Enter in the path box: the typed path goes as one file dropped on the window.
    p.routines.push_back(dropHandler(handler::loadTypedPath));
    return p;
}

} // namespace rozorav
