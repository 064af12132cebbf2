#pragma once
// The one way a screen opens another screen modally. Screens are created by the opener
// (on the stack or owned by it), opened here, and read back after the call returns:
//
//     Tt_bfhf f(this);
//     OpenModal(f);
//
// Tests install a hook that receives the screen instead of a modal loop, may drive it
// (it is not yet shown; call show() to use it like a user would) and returns the result.

#include <QDialog>
#include <QStringList>
#include <functional>

namespace syt::ui {

// Runs the screen's modal loop and returns its result (QDialog::Accepted, Rejected or
// the value given to done()). With a hook installed, returns what the hook returns.
int OpenModal(QDialog& screen);

using OpenerHook = std::function<int(QDialog&)>;
// Returns the previous hook; an empty function restores real modal loops.
OpenerHook SetOpenerHook(OpenerHook hook);

// Tests: records the class names of the screens opened and hands each to the handler
// (or, without a handler, just closes it with Rejected). Restores the previous hook.
class OpenCapture {
public:
    explicit OpenCapture(OpenerHook handler = {});
    ~OpenCapture();
    OpenCapture(const OpenCapture&) = delete;
    OpenCapture& operator=(const OpenCapture&) = delete;

    // Class names without namespace ("Tt_tcxt"), in the order opened.
    const QStringList& opened() const { return m_opened; }

private:
    OpenerHook m_handler;
    OpenerHook m_previous;
    QStringList m_opened;
};

// The name a screen goes by (help boxes, grid layouts, tests): its class name without
// namespace ("Tt_bfhf"), the name it was given, or the name a class gives itself with
// Q_CLASSINFO("screen", ...) when its C++ name differs from the one the menu, the rights and
// the saved layouts know.
QString ScreenClassName(const QObject& screen);
// Names the screen class a screen stands for when it is an object of a shared class (the
// report window over a definition is "Tt_buy_hz"): openers, tests and saved grid layouts
// know it by that name.
void SetScreenClassName(QObject& screen, const QString& name);

}  // namespace syt::ui
