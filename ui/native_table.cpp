// The program's native side as the kernel library finds it: every routine of
// the handler table under its offset, the service and program-wide slots, the
// icons, and the stored image the launcher hands over.
#include "commands.h"
#include "handlers.h"
#include "kernel_calls.h"
#include "program_image_address.h"
#include "program_state.h"
#include "skin_pictures.h"
#include "units.h"

extern "C" {
// The image written at build time (embedded_image.cpp, generated).
extern const uint8_t rozorav_image_bytes[];
extern const uint64_t rozorav_image_size;
}

namespace rozorav {
namespace {

// Once the window stands, before any event: the password box hides what it
// holds, and the action labels speak the window's language.
void beforeFirstEvent() {
    kernel::writeInteger(unit::edit3, KC_PROP_SECRET, 1);
    speakWindowLanguage();
}

void startEntry(int32_t, int32_t, int32_t) { rozorav_start(&beforeFirstEvent); }
void shutdownEntry(int32_t, int32_t, int32_t) { rozorav_shutdown(); }

constexpr kc_handler_entry kRoutines[] = {
    {handler::sizeChanged, &onSizeChanged},
    {handler::randomSize, &onRandomSize},
    {handler::restLabels, &onRestLabels},
    {handler::highlightLabel2, &onHighlightLabel2},
    {handler::decrypt, &onDecrypt},
    {handler::highlightLabel1, &onHighlightLabel1},
    {handler::encrypt, &onEncrypt},
    {handler::minimise, &onMinimise},
    {handler::toggleMaximise, &onToggleMaximise},
    {handler::close, &onClose},
    {handler::start, &startEntry},
    {handler::shutdown, &shutdownEntry},
    {handler::dropOnEncrypt, &onDropOnEncrypt},
    {handler::dropOnDecrypt, &onDropOnDecrypt},
    {handler::dropElsewhere, &onDropElsewhere},
    {handler::backToPathSteps, &onBackToPathSteps},
    {handler::label1BackToPath, &onLabel1BackToPath},
    {handler::label2BackToPath, &onLabel2BackToPath},
    {handler::loadTypedPath, &onLoadTypedPath},
};

kc_picture iconOf(int size) {
    auto bytes = skin::icon(size);
    return kc_picture{bytes.data(), bytes.size()};
}

const kc_picture kIcons[] = {iconOf(16), iconOf(32), iconOf(48)};

} // namespace
} // namespace rozorav

extern "C" {

extern const kc_native_table kc_native = {
    {'W', 'J', 'n', 't'},
    KC_ABI_VERSION,
    sizeof(kc_native_table),
    sizeof(kc_services),
    rozorav_image_bytes,
    rozorav_image_size,
    &rozorav::services,
    &rozorav::state,
    sizeof(rozorav::ProgramState),
    rozorav::kRoutines,
    sizeof(rozorav::kRoutines) / sizeof(rozorav::kRoutines[0]),
    3,
    rozorav::kIcons,
};

const void *rozorav_program_image(void) { return rozorav_image_bytes; }
}
