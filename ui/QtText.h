#pragma once

#include "net/ControlCharacters.h"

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

// Text a page or a server chose, as shown to a person: format controls are written as "\u202E"
// and the like, so that an address or a reason cannot show in another order than it reads. What
// is copied or saved keeps the bytes.
inline QString ToShownQString(std::string_view text)
{
    return ToQString(EscapeFormatControls(text));
}

inline QByteArray ToBytes(std::string_view text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace quorvane::ui
