#pragma once
// The wait window shown around long operations. It does not process input: it is painted
// once when shown and stays as painted while the caller keeps the UI thread busy.

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class QLabel;

namespace syt::ui {

// Shows the wait window with text, or hides it when text is empty. Calls do not nest: a
// second call only replaces the text; the first empty call hides it.
void ShowWait(const QString& text);

// Scope guard: shows text now, hides the window when the scope ends, also on a throw.
class WaitGuard {
public:
    explicit WaitGuard(const QString& text) { ShowWait(text); }
    ~WaitGuard() { ShowWait(QString()); }
    WaitGuard(const WaitGuard&) = delete;
    WaitGuard& operator=(const WaitGuard&) = delete;
};

// Runs work on a thread of its own while this thread's events go on (the windows repaint and
// answer, the widgets closed closed to input meanwhile: a window, or its buttons alone where
// typing goes on), the wait window showing text; returns once work has ended. For what may
// wait long on another computer (a server, its name server) and touches no widget.
void RunBesideWindow(const QList<QWidget*>& closed, const QString& text, const std::function<void()>& work);

// Runs step on this thread again and again while it returns true, this thread's events going
// on between steps (the windows repaint and answer, the widgets closed closed to input as
// above), the wait window showing text, then the text each step leaves in it. For long work
// that must stay on this thread (it reads the program's connection or a widget's rows), cut
// into steps of a fraction of a second. What a step throws ends the run and goes to the caller.
void RunInSteps(const QList<QWidget*>& closed, const QString& text, const std::function<bool(QString& text)>& step);

class TFrmWait : public QDialog {
    Q_OBJECT
public:
    // The one instance, created on first use and kept until the program ends; nullptr
    // before the first ShowWait.
    static TFrmWait* instance();
    static TFrmWait* ensure();

    void SetWaitText(const QString& text);
    QString text() const;

    // Every text shown since the start (tests read what a long operation announced).
    static const QStringList& history();

private:
    TFrmWait();
    QLabel* m_text = nullptr;  // lbl1 the wait text
    QLabel* m_icon = nullptr;  // ani1
};

}  // namespace syt::ui
