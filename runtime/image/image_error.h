// Errors of the program image and window definition readers and writers, and
// the Result type that carries either a value or one of them.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <variant>

namespace rozorav::image {

enum class Error : uint8_t {
    None = 0,
    // Reading outside bytes.
    Truncated,
    BadMagic,
    BadLibraryTable,
    ChainOutside,
    ChainLoops,
    TooManySections,
    BadSectionHeader,
    SectionOutside,
    MissingSection,
    DuplicateSection,
    SectionOffsetMismatch,
    CountTooLarge,
    LimitExceeded,
    LengthMismatch,
    RecordOutside,
    RecordsNotContiguous,
    UnterminatedText,
    TextHasZeroByte,
    UnknownKind,
    PropertyBlockLength,
    BadPicture,
    FirstUnitNotWindow,
    DuplicateUnit,
    UnknownParent,
    ParentCycle,
    ChildListMismatch,
    UnknownLibrary,
    BadHandlerTable,
    BadFixup,
    BadIdentifierList,
    UncoveredReference,
    UnknownIdentifier,
    UnknownHandler,
    // Writing.
    NoUnits,
    FieldNotStored,
    BadRoutine,
    TooLarge,
};

// One fixed English sentence per code; never empty.
std::string_view message(Error error);

// Either a value or the error that prevented it. Error::None is never held.
template <typename T> class [[nodiscard]] Result {
  public:
    Result(T value) : held_(std::move(value)) {}
    // `error` is never Error::None.
    Result(Error error) : held_(error) {}

    bool ok() const { return std::holds_alternative<T>(held_); }
    explicit operator bool() const { return ok(); }
    // Error::None when ok().
    Error error() const { return ok() ? Error::None : std::get<Error>(held_); }

    // Only when ok().
    const T &value() const & { return std::get<T>(held_); }
    T &value() & { return std::get<T>(held_); }
    T &&value() && { return std::get<T>(std::move(held_)); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }

  private:
    std::variant<T, Error> held_;
};

} // namespace rozorav::image
