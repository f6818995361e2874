// GBK texts to and from the toolkit's strings.
#pragma once

#include "gbk.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace kcore {

// Invalid GBK shows as replacement characters; the bytes themselves are kept
// by whoever holds them.
inline QString fromGbk(std::string_view gbk) {
    if (auto utf8 = rozorav::gbk::toUtf8(gbk))
        return QString::fromStdString(*utf8);
    return QString::fromUtf8(gbk.data(), static_cast<qsizetype>(gbk.size()));
}

// Nullopt when the string holds a character that GBK cannot encode.
inline std::optional<std::string> toGbk(const QString &s) {
    return rozorav::gbk::fromUtf8(s.toStdString());
}

} // namespace kcore
