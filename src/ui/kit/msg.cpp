/*
 * Routes every message box through Msg, which hands each box to an installed answerer, answers it
 * alone when there is no screen, or else shows a real QMessageBox with fixed Chinese button words.
 * The answerer is one process-wide function; SetMsgAnswerer swaps it, and MsgCapture installs one
 * for its lifetime and puts back the previous one afterwards. The error helpers divide exceptions
 * into input refusals, which are only shown as warnings, and failures, which are logged and then
 * shown.
 */
#include "ui/kit/msg.h"

#include "core/data/failurelog.h"
#include "core/util/error.h"

#include <QApplication>
#include <QGuiApplication>
#include <QAbstractButton>

namespace syt::ui {

namespace {

MsgAnswerer& answerer()
{
    // A function-local static, so the answerer exists before its first use from any file.
    static MsgAnswerer a;
    return a;
}

bool headless()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

bool refusal(const std::exception& e)
{
    // dynamic_cast also counts classes derived from InputRefusal as refusals.
    return dynamic_cast<const InputRefusal*>(&e) != nullptr;
}

// The error log is for what failed; a refused input is only told to the user.
void logUnlessRefusal(const QString& what, const std::exception& e)
{
    if (!refusal(e))
        LogFailure(what, e);
}

}  // namespace

MsgButton DefaultAnswer(MsgButtons buttons)
{
    if (buttons.testFlag(QMessageBox::Ok))
        return QMessageBox::Ok;
    if (buttons.testFlag(QMessageBox::Yes))
        return QMessageBox::Yes;
    // With neither Ok nor Yes, the set button with the lowest flag value wins, as the scan runs
    // upward through the single-bit flags; for No|Cancel that is whichever of the two has the
    // smaller flag.
    for (unsigned b = QMessageBox::FirstButton; b <= QMessageBox::LastButton; b <<= 1) {
        if (buttons.testFlag(MsgButton(b)))
            return MsgButton(b);
    }
    return QMessageBox::Ok;
}

MsgAnswerer SetMsgAnswerer(MsgAnswerer a)
{
    // The old function is moved out before the new one goes in, so the caller gets it back whole.
    MsgAnswerer previous = std::move(answerer());
    answerer() = std::move(a);
    return previous;
}

MsgButton Msg(const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons, QWidget* parent)
{
    if (buttons == QMessageBox::NoButton)
        buttons = QMessageBox::Ok;
    // The caption is resolved before the answerer sees the box, so tests see the program's title
    // rather than an empty caption.
    const MsgBox box{text, caption.isEmpty() ? QApplication::applicationDisplayName() : caption, icon, buttons};
    if (answerer())
        return answerer()(box);
    if (headless()) {
        // A box nobody can answer would block a test for ever.
        qWarning("Msg without an answerer: %s", qPrintable(text));
        return DefaultAnswer(buttons);
    }
    if (!parent)
        parent = QApplication::activeWindow();
    // A carriage return breaks the line, as it does in the desktop's own boxes.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QMessageBox mb(icon, box.caption, shown, buttons, parent);
    // The buttons' own words, whatever translations are installed.
    const std::pair<MsgButton, const char*> words[] = {
        {QMessageBox::Ok, "确定"},     {QMessageBox::Cancel, "取消"}, {QMessageBox::Yes, "是"},
        {QMessageBox::No, "否"},       {QMessageBox::Close, "关闭"},  {QMessageBox::Retry, "重试"},
        {QMessageBox::Ignore, "忽略"}, {QMessageBox::Abort, "中止"},
    };
    for (const auto& [b, w] : words) {
        if (QAbstractButton* button = mb.button(b))
            button->setText(QString::fromUtf8(w));
    }
    // Cancel takes precedence over No as the Esc and close-button answer; with neither, the box
    // keeps QMessageBox's own choice.
    if (buttons.testFlag(QMessageBox::Cancel))
        mb.setEscapeButton(QMessageBox::Cancel);
    else if (buttons.testFlag(QMessageBox::No))
        mb.setEscapeButton(QMessageBox::No);
    const int r = mb.exec();
    // Any result that is not a standard button falls back to DefaultAnswer.
    if (r == QMessageBox::NoButton || r < 0)
        return DefaultAnswer(buttons);
    return MsgButton(r);
}

void ShowMessage(const QString& text, QWidget* parent)
{
    Msg(text, QString(), QMessageBox::NoIcon, QMessageBox::Ok, parent);
}

void ShowError(const std::exception& e, QWidget* parent, const QString& prefix)
{
    if (refusal(e)) {
        // Refusals get a Warning box of prefix plus reason and are not logged.
        Msg(prefix + FailureReason(e), QString(), QMessageBox::Warning, QMessageBox::Ok, parent);
        return;
    }
    LogFailure(prefix, e);
    ShowError(prefix + FailureReason(e), parent);
}

void ShowFailure(const QString& failureText, const std::exception& e, QWidget* parent)
{
    logUnlessRefusal(failureText, e);
    Msg(failureText + QStringLiteral("\n") + FailureReason(e), QString(), refusal(e) ? QMessageBox::Warning : QMessageBox::NoIcon,
        QMessageBox::Ok, parent);
}

void ShowFixedFailure(const QString& failureText, const std::exception& e, QWidget* parent, const QString& caption,
                      MsgIcon icon)
{
    logUnlessRefusal(failureText, e);
    Msg(failureText, caption, icon, QMessageBox::Ok, parent);
}

void ShowError(const QString& text, QWidget* parent)
{
    Msg(text, QString(), QMessageBox::Critical, QMessageBox::Ok, parent);
}

bool Guarded(QWidget* parent, const std::function<void()>& fn, const QString& prefix)
{
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        ShowError(e, parent, prefix);
    }
    return false;
}

MsgCapture::MsgCapture(QVector<MsgButton> answers) : m_answers(std::move(answers))
{
    // The lambda captures this, so the capture must stay alive while it is installed; the
    // destructor puts back the previous answerer.
    m_previous = SetMsgAnswerer([this](const MsgBox& box) {
        m_boxes << box;
        // Answers are used first in, first out.
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        return DefaultAnswer(box.buttons);
    });
}

MsgCapture::~MsgCapture()
{
    SetMsgAnswerer(std::move(m_previous));
}

QStringList MsgCapture::texts() const
{
    QStringList t;
    for (const MsgBox& b : m_boxes)
        t << b.text;
    return t;
}

}  // namespace syt::ui
