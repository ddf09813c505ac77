#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

namespace quorvane::ui {

// Byte texts of the core shown as UTF-8; invalid sequences show as replacement characters only on
// screen, never in what is copied or saved.
inline QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QByteArray ToBytes(std::string_view text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace quorvane::ui
