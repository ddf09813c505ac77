#pragma once

#include <QByteArray>

namespace quorvane::ui {

// Hands an address to the desktop to show in the browser. Only absolute web and mail addresses
// go out: a row of a checked page may name a local file or a scheme whose handler runs programs.
// False when the address was refused or the desktop could not open it; nothing is reported.
// The address is taken as bytes, so that a row's address reaches the browser exactly as the page
// wrote it.
bool OpenAddress(const QByteArray& address);

} // namespace quorvane::ui
