#pragma once
// The handlers of the windows' own events (buttons, menus, list changes)
// run their work through this: an error is logged and shown to the user in
// the program's message box instead of leaving through the event loop.

#include <functional>

// False when the work raised an error (which was then shown).
bool RunShowingError(const std::function<void()> &work);
