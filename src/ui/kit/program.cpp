/*
 * Holds one process-wide quit handler; QuitProgram calls it only when set, and SetQuitHandler
 * swaps it and returns the old one.
 */
#include "ui/kit/program.h"

#include <utility>

namespace syt::ui {

namespace {
std::function<void()>& quitHandler()
{
    static std::function<void()> h;
    return h;
}
}  // namespace

void QuitProgram()
{
    if (quitHandler())
        quitHandler()();
}

std::function<void()> SetQuitHandler(std::function<void()> handler)
{
    return std::exchange(quitHandler(), std::move(handler));
}

}  // namespace syt::ui
