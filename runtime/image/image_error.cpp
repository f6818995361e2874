/*
 * Maps each image error code to a fixed English sentence for reporting.
 */
#include "image_error.h"

namespace rozorav::image {

// The switch names every enumerator with no default, so a compiler can warn when a new code is
// added without a sentence.
std::string_view message(Error error) {
    switch (error) {
    case Error::None:
        return "no error";
    case Error::Truncated:
        return "the bytes end inside a field";
    case Error::BadMagic:
        return "the image does not begin with \"WJ\" and two zero bytes";
    case Error::BadLibraryTable:
        return "the library table is malformed";
    case Error::ChainOutside:
        // ChainOutside concerns a section header itself; SectionOutside below concerns the data a
        // valid header points to.
        return "a section header lies outside the image";
    case Error::ChainLoops:
        return "the section chain comes back to a header it has passed";
    case Error::TooManySections:
        return "the section chain is longer than the reader allows";
    case Error::BadSectionHeader:
        return "a section header's size, flags or fix-up count do not fit its section";
    case Error::SectionOutside:
        return "a section's data lies outside the image";
    case Error::MissingSection:
        return "a section the program needs is missing";
    case Error::DuplicateSection:
        return "two sections have the same name";
    case Error::SectionOffsetMismatch:
        return "the image header's section offsets disagree with the section chain";
    // CountTooLarge measures a count against the bytes that hold its items, while LimitExceeded
    // measures it against a caller-set limit even when the bytes suffice.
    case Error::CountTooLarge:
        return "a count is larger than the data that holds its items";
    case Error::LimitExceeded:
        return "a count exceeds the limit the caller set";
    case Error::LengthMismatch:
        return "a stored length disagrees with the data it measures";
    case Error::RecordOutside:
        return "a record is longer than its section";
    case Error::RecordsNotContiguous:
        return "the control records do not follow one another back to back";
    case Error::UnterminatedText:
        return "a text has no terminating zero byte";
    case Error::TextHasZeroByte:
        return "a counted text holds a zero byte";
    case Error::UnknownKind:
        return "a unit has a type identifier of no known kind";
    case Error::PropertyBlockLength:
        return "a property block does not have its kind's layout";
    case Error::BadPicture:
        return "a picture is not a GIF stream";
    // One code covers two cases: a first unit that is not the window, and a window found later in
    // the list.
    case Error::FirstUnitNotWindow:
        return "the first unit is not the window's own unit, or another unit is a window";
    case Error::DuplicateUnit:
        return "two units have the same identifier";
    case Error::UnknownParent:
        // checkFamily also gives this when the first unit's parent is not 0, or when a unit names
        // the window's own unit or itself as parent.
        return "a unit's parent is not a control of the window";
    case Error::ParentCycle:
        return "units are each other's parents";
    case Error::ChildListMismatch:
        return "a unit's child list disagrees with its children's parent fields";
    case Error::UnknownLibrary:
        return "a type identifier names a library the image does not list";
    case Error::BadHandlerTable:
        return "the handler table's counts, sizes or entries are malformed";
    case Error::BadFixup:
        // settleReferences also gives this when a slot or constant reference value falls outside
        // its slot count or constants. That is the "value outside its section" half.
        return "an address fix-up names a field outside the handler table or a value outside "
               "its section";
    case Error::BadIdentifierList:
        return "an identifier list names a field that holds no identifier of its list's sort";
    case Error::UncoveredReference:
        // Also given when an entry's link word is fix-up named without being the Start entry, or
        // when a Start entry's link is not named.
        return "a reference field is named by no fix-up or identifier list, or by more than one";
    case Error::UnknownIdentifier:
        return "a handler names a unit the window does not have, or expects another kind";
    case Error::UnknownHandler:
        // Also given when the Start entry's link does not lead to a Shutdown entry.
        return "a binding or the start routine names no entry of the handler table";
    case Error::NoUnits:
        return "there is no unit to write";
    case Error::FieldNotStored:
        return "a unit carries a setting that its kind does not store";
    case Error::BadRoutine:
        return "a routine's offset, role or references cannot be stored";
    case Error::TooLarge:
        return "the output would not fit 32-bit offsets";
    }
    // Reached only for a byte value outside the enumerators, for example one cast from stored
    // data.
    return "unknown error";
}

} // namespace rozorav::image
