#pragma once
// Every message box of the program goes through Msg, so that tests can see and answer
// each box without showing anything.

#include <QMessageBox>
#include <QString>
#include <QVector>
#include <exception>
#include <functional>

namespace syt::ui {

using MsgIcon = QMessageBox::Icon;              // NoIcon, Information, Warning, Critical, Question
using MsgButton = QMessageBox::StandardButton;  // Ok, Cancel, Yes, No, ...
using MsgButtons = QMessageBox::StandardButtons;

// One box as it would be shown.
struct MsgBox {
    QString text;
    QString caption;
    MsgIcon icon = QMessageBox::NoIcon;
    MsgButtons buttons = QMessageBox::Ok;
};

// Shows a modal box and returns the button pressed. An empty caption shows the program's
// title, as plain notices do. Closing the box with its window button or Esc answers
// Cancel or No when the box has one, else OK.
MsgButton Msg(const QString& text, const QString& caption = QString(), MsgIcon icon = QMessageBox::NoIcon,
              MsgButtons buttons = QMessageBox::Ok, QWidget* parent = nullptr);

// A plain notice: the program's title as caption, no icon, OK.
void ShowMessage(const QString& text, QWidget* parent = nullptr);

// Any failure, shown the one way: a Critical box with the program's title and OK. The text
// is one line of Chinese on what went wrong (FailureReason: never a statement), after prefix
// when one is given ("删除员工失败："); the whole error goes to the error log (LogFailure).
// An input refusal (InputRefusal, core/util/error.h: a text too long, no number, a figure out
// of range, a refused entry) is no failure: a Warning box of its message, and nothing logged.
void ShowError(const std::exception& e, QWidget* parent = nullptr, const QString& prefix = QString());
void ShowError(const QString& text, QWidget* parent = nullptr);
// A posting that failed and was rolled back: a plain notice of its fixed text ("入库失败")
// and, on the next line, FailureReason; the whole error goes to the error log (an input
// refusal: the same text as a warning, not logged).
void ShowFailure(const QString& failureText, const std::exception& e, QWidget* parent = nullptr);
// A failure whose box says its fixed text alone, in its own caption and icon (the backup
// screens' "备份数据失败，请重试！!"); the whole error goes to the error log (an input
// refusal is not logged).
void ShowFixedFailure(const QString& failureText, const std::exception& e, QWidget* parent = nullptr,
                      const QString& caption = QString(), MsgIcon icon = QMessageBox::NoIcon);

// Runs fn; whatever it throws is shown by ShowError. Returns whether fn ran to its end.
// Button handlers wrap their body in it:
//     connect(btn1, &QPushButton::clicked, this, [this] { Guarded(this, [this] { save(); }); });
bool Guarded(QWidget* parent, const std::function<void()>& fn, const QString& prefix = QString());

// The answer a box gets when nobody chose one: OK, else Yes, else its first button.
MsgButton DefaultAnswer(MsgButtons buttons);

// Tests: while an answerer is installed it receives every box instead of the user.
using MsgAnswerer = std::function<MsgButton(const MsgBox&)>;
// Returns the previous one; an empty function shows real boxes again.
MsgAnswerer SetMsgAnswerer(MsgAnswerer answerer);

// Tests: records every box and answers from a queue (DefaultAnswer when it runs dry).
// Restores the previous answerer when it goes out of scope.
class MsgCapture {
public:
    explicit MsgCapture(QVector<MsgButton> answers = {});
    ~MsgCapture();
    MsgCapture(const MsgCapture&) = delete;
    MsgCapture& operator=(const MsgCapture&) = delete;

    void answer(MsgButton b) { m_answers << b; }  // appends to the queue
    const QVector<MsgBox>& boxes() const { return m_boxes; }
    int count() const { return int(m_boxes.size()); }
    MsgBox last() const { return m_boxes.isEmpty() ? MsgBox{} : m_boxes.last(); }
    QStringList texts() const;
    void clear() { m_boxes.clear(); }

private:
    QVector<MsgButton> m_answers;
    QVector<MsgBox> m_boxes;
    MsgAnswerer m_previous;
};

}  // namespace syt::ui
