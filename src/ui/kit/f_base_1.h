#pragma once
// Tt_base_1: the base of almost every screen. A dialog-sized window centred on the
// desktop that sees every key before the focused control (key preview) and closes on
// Esc, also while a text box has the focus.
//
// Derived screens override FormKeyDown (calling the base first), FormShow (runs at
// every show) and FormClose (runs once whenever the screen closes: Esc, a button that
// calls close()/accept()/reject(), or the title bar).
//
// Enter that the screen leaves unused presses the focused button, as Space does; there is
// no default button, so Enter in a box never presses one. Tab and Shift+Tab move to the next
// and previous control before any control or FormKeyDown sees them, so no control keeps the
// focus (a grid moves between its cells with Ctrl+Tab).

#include <QDialog>
#include <QPointer>
#include <functional>

class QKeyEvent;

namespace syt::ui {

// Enter (without Ctrl, Alt or Shift) on the window's focused push or tool button presses it
// (not a check box or radio; a held key presses once). Returns whether the key was used.
// Dialogs not built on Tt_base_1 call it first in their keyPressEvent.
bool PressFocusedButton(QWidget* window, const QKeyEvent* e);

// The control Tab (forward) or Shift+Tab goes to from the window's focus, the same stops in
// either direction; nullptr when there is no other.
QWidget* NextTabStop(QWidget* window, bool forward);

class Tt_base_1 : public QDialog {
    Q_OBJECT
public:
    explicit Tt_base_1(QWidget* parent = nullptr);
    ~Tt_base_1() override;

    // The screen font: 宋体, 12 pixels.
    static QFont screenFont();

    // The main window's help box of a screen (its tips by screen key, core/shell/helpboxes.h)
    // is shown when the screen shows and hidden when it closes. Returns the hook it replaces.
    using HelpHook = std::function<void(const QString& screenKey, bool visible)>;
    static HelpHook SetHelpHook(HelpHook hook);

protected:
    // Key preview. Returns true when the key is used up. The base closes on Esc.
    virtual bool FormKeyDown(QKeyEvent* e);
    virtual void FormShow() {}
    virtual void FormClose() {}
    // The key of this screen's help box: its class name. A screen whose box depends on its
    // open mode adds the mode ("Tt_goods_wh:5").
    virtual QString helpKey() const;
    // Off for screens whose Esc must not close them.
    void setEscCloses(bool on) { m_escCloses = on; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

public Q_SLOTS:
    void done(int r) override;

private:
    bool m_escCloses = true;
    bool m_helpShown = false;
    bool m_filtering = false;
    const QEvent* m_lastKey = nullptr;  // the key press being previewed, until its release
    QPointer<QWidget> m_lastReceiver;
};

}  // namespace syt::ui
