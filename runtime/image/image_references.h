// Checks of a read program image that span its sections (image_references.cpp).
#pragma once

#include "program_image.h"

namespace rozorav::image {

// Gives each reference its kind from the one fix-up or list entry naming its
// field, and checks the value against the section or window it names.
// `referenceArea` and `referenceCount` bound the handler table's reference
// area. Fails with BadFixup, BadIdentifierList, UncoveredReference,
// BadHandlerTable, UnknownHandler or UnknownIdentifier.
Error settleReferences(ProgramImage &img, uint32_t referenceArea, uint32_t referenceCount);

// One Start and one Shutdown entry, the header's start offset naming the
// Start entry, every binding naming an event handler entry and every unit's
// type a listed library. Fails with BadHandlerTable, UnknownHandler or
// UnknownLibrary.
Error checkBindings(const ProgramImage &img);

} // namespace rozorav::image
