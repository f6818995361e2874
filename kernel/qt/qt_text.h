// GBK texts to and from the toolkit's strings.
#pragma once

#include "gbk.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace kcore {

// Invalid GBK shows as replacement characters; the bytes themselves are kept
// by whoever holds them. Decoded as GB18030, which reads GBK's own bytes the
// same and also shows the file names that only GB18030 holds.
inline QString fromGbk(std::string_view gbk) {
    if (auto utf8 = rozorav::gbk::convert(gbk, "GB18030", "UTF-8"))
        return QString::fromStdString(*utf8);
    return QString::fromUtf8(gbk.data(), static_cast<qsizetype>(gbk.size()));
}

// Nullopt when the string holds a character that GBK cannot encode.
inline std::optional<std::string> toGbk(const QString &s) {
    return rozorav::gbk::fromUtf8(s.toStdString());
}

// File names: GB18030 holds every character, so any name passes whole.
inline std::string toGb18030(const QString &s) {
    return rozorav::gbk::convert(s.toStdString(), "UTF-8", "GB18030").value_or(std::string());
}

} // namespace kcore
