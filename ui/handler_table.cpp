/*
 * Pairs each window event id with its handler in one static constexpr array of ten entries.
 * handlerTable returns a span over it, which stays valid for the whole program because the array
 * is static.
 */
#include "commands.h"
#include "handlers.h"

namespace rozorav {

std::span<const kc_handler_entry> handlerTable() {
    static constexpr kc_handler_entry table[] = {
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
    };
    return table;
}

} // namespace rozorav
