// Where the Qt window keeps its settings, under the names the core gives.
#pragma once

#include "kernel/core/window_policy.h"

#include <QSettings>
#include <QString>

#include <string_view>

namespace kcore {

inline QString settingsName(std::string_view latin1) {
    return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

// The user's settings file of the window (an INI file under the user's
// configuration folder).
inline QSettings userSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope,
                     settingsName(policy::kSettingsOwner), settingsName(policy::kSettingsProgram));
}

// The key of `name` in settings group `group`.
inline QString settingsKey(std::string_view group, std::string_view name) {
    return settingsName(group) + QLatin1Char('/') + settingsName(name);
}

} // namespace kcore
