#pragma once

#include <QString>
#include <QStringList>

namespace quorvane::ui {

// What the program's command line asks for.
struct StartArguments
{
    enum class Action
    {
        OpenWindow, // with `address` checked at once when it is not empty
        Help,
        Version,
        Error, // `error` says what was wrong
    };
    Action action = Action::OpenWindow;
    QString address;
    QString error;
};

// Reads `quorvane [--help] [--version] [ADDRESS]`; `arguments` starts with the program's name.
// Needs no application object, so that --help and --version work without a display; they are
// found whatever else is given. Anything else is read once the application object has taken
// Qt's own options (-platform, -style...) out of the arguments.
[[nodiscard]] StartArguments ParseStartArguments(const QStringList& arguments);

// What --help prints.
[[nodiscard]] QString StartUsage();

} // namespace quorvane::ui
