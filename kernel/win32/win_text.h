// The program's texts to and from the UTF-16 that Windows' own calls take,
// for what the kernel library shows and reads back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kcore {

// For display: GBK decoded as GB18030 (the same for GBK's own bytes, and file
// names that only GB18030 holds show too); bytes that are neither show as
// replacement characters, the bytes themselves kept by whoever holds them.
std::wstring fromGbk(std::string_view gbk);

// Nullopt when the text holds a character that GBK cannot encode.
std::optional<std::string> toGbk(std::wstring_view text);

// File names: GB18030 holds every character, so any valid name passes whole;
// empty for UTF-16 that is not valid.
std::string toGb18030(std::wstring_view path);

} // namespace kcore
