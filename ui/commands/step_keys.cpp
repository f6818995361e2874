// The keys and the right button on the two-click flows: Escape, or a
// right-click on the encrypt label, takes a label at its second step back to
// its first, so that another file can be chosen (after a wrong password, say);
// a right-click on the decrypt label opens a menu that offers the viewer for
// the protected file the path box names, and that take-back while the label
// is at its second step. Enter in the path box loads the path typed there, as
// if chosen.
#include "commands.h"

#include "kernel_calls.h"
#include "path_step.h"
#include "several_files.h"
#include "texts.h"
#include "units.h"

#include <string>

namespace rozorav {
namespace {

struct Steps {
    uint32_t label;
    texts::Words pathCaption;
    texts::Words pictureCaption;
};

constexpr Steps kEncrypt{unit::label1, texts::encryptPathStep, texts::encryptPictureStep};
constexpr Steps kDecrypt{unit::label2, texts::decryptPathStep, texts::decryptPictureStep};

// The label's caption is at its second step.
bool atPictureStep(const Steps &steps) {
    Outcome<Text> caption = kernel::readText(steps.label, KC_PROP_TEXT);
    return caption.ok && caption.value == say(steps.pictureCaption);
}

// A label at its second step reads its first again; any other caption stays.
void backToPathStep(const Steps &steps) {
    if (atPictureStep(steps))
        kernel::writeText(steps.label, KC_PROP_TEXT, say(steps.pathCaption));
}

// Starts the viewer on the file the path box names, when the job engine takes
// it for a protected file; otherwise says that there is none.
void viewNamedFile() {
    Outcome<Text> named = kernel::readText(unit::edit1, KC_PROP_TEXT);
    if (!named.ok) {
        reportFileFailure(say(texts::cannotRead), "", named.reason);
        return;
    }
    const std::string path(named.value.view());
    if (path.empty() || workFor(path) != Work::restore) {
        kernel::messageBox(say(texts::noProtectedFile));
        return;
    }
    Outcome<bool> started = kernel::viewFile(path.c_str());
    if (!started.ok) {
        const std::string message = std::string(say(texts::cannotStartViewer)) + started.reason;
        kernel::messageBox(message.c_str());
    }
}

} // namespace

extern "C" void onBackToPathSteps(int32_t, int32_t, int32_t) {
    backToPathStep(kEncrypt);
    backToPathStep(kDecrypt);
}

extern "C" void onLabel1BackToPath(int32_t, int32_t, int32_t) {
    backToPathStep(kEncrypt);
}

extern "C" void onLabel2BackToPath(int32_t, int32_t, int32_t) {
    const bool canGoBack = atPictureStep(kDecrypt);
    std::string items = say(texts::viewItem);
    if (canGoBack)
        items += std::string("\n") + say(texts::chooseAnotherItem);
    switch (kernel::popupMenu(items.c_str())) {
    case 1:
        viewNamedFile();
        break;
    case 2:
        if (canGoBack)
            backToPathStep(kDecrypt);
        break;
    default:
        break;
    }
}

extern "C" void onLoadTypedPath(int32_t, int32_t, int32_t) {
    Outcome<Text> typed = kernel::readText(unit::edit1, KC_PROP_TEXT);
    if (!typed.ok) {
        reportFileFailure(say(texts::cannotRead), "", typed.reason);
        return;
    }
    if (typed.value.view().empty())
        return;
    const std::string path(typed.value.view());
    // As one file dropped on the window: its content says which command's
    // path step it is.
    if (workFor(path) == Work::restore)
        loadPath(unit::label2, say(texts::decryptPictureStep), path);
    else
        loadPath(unit::label1, say(texts::encryptPictureStep), path);
}

} // namespace rozorav
