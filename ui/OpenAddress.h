#pragma once

#include <QByteArray>

namespace quorvane::ui {

// What became of an address handed to the desktop.
enum class OpenResult
{
    Opened,
    // Not handed over: no absolute web or mail address.
    Refused,
    // Handed over, but no program could open it (no browser installed).
    NoProgram,
};

// Hands an address to the desktop to show in the browser. Only absolute web and mail addresses
// go out: a row of a checked page may name a local file or a scheme whose handler runs programs.
// Nothing is reported; the caller tells the user when it matters.
// The address is taken as bytes, so that a row's address reaches the browser exactly as the page
// wrote it.
OpenResult OpenAddress(const QByteArray& address);

} // namespace quorvane::ui
