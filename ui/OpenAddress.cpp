#include "ui/OpenAddress.h"

#include <QDesktopServices>
#include <QUrl>

namespace quorvane::ui {

OpenResult OpenAddress(const QByteArray& address)
{
    // Bytes outside printable ASCII are escaped as they stand, so that an address that is not
    // UTF-8 is not turned into replacement characters on its way.
    QByteArray printable;
    for (char c = '!'; c <= '~'; ++c) {
        printable.append(c);
    }
    const QUrl url = QUrl::fromEncoded(address.toPercentEncoding(printable), QUrl::TolerantMode);
    if (!url.isValid() || url.isRelative()) {
        return OpenResult::Refused;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
        scheme != QLatin1String("ftp") && scheme != QLatin1String("mailto")) {
        return OpenResult::Refused;
    }
    return QDesktopServices::openUrl(url) ? OpenResult::Opened : OpenResult::NoProgram;
}

} // namespace quorvane::ui
