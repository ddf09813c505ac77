#pragma once

#include <string>

namespace quorvane {

// Somewhere to show a session's status line at once: a label in the window, a terminal line.
// Owned by whoever passes it; called on the thread that runs the request.
class StatusWindow
{
public:
    virtual ~StatusWindow() = default;
    virtual void ShowStatus(const std::string& line) = 0;
};

} // namespace quorvane
