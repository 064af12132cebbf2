#pragma once
// What a screen asks of the program as a whole, without knowing the main window.

#include <functional>

namespace syt::ui {

// Ends the program without the exit question (after a restore the open data is gone).
// The main window installs the handler; without one nothing happens.
void QuitProgram();
// Returns the previous handler.
std::function<void()> SetQuitHandler(std::function<void()> handler);

}  // namespace syt::ui
