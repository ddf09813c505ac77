#pragma once

#include <string>

namespace quorvane {

// Is told each new status line of a session at once, to show it (a label in the window, a terminal
// line). Owned by whoever passes it; called on the thread that runs the request.
class StatusObserver
{
public:
    virtual ~StatusObserver() = default;
    virtual void ShowStatus(const std::string& line) = 0;
};

} // namespace quorvane
