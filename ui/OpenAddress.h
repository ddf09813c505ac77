#pragma once

#include <QString>

namespace quorvane::ui {

// Hands an address to the desktop to show in the browser. Only absolute web and mail addresses
// go out: a row of a checked page may name a local file or a scheme whose handler runs programs.
// False when the address was refused or the desktop could not open it; nothing is reported.
bool OpenAddress(const QString& address);

} // namespace quorvane::ui
