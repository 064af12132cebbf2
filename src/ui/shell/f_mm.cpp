/*
 * Tt_mm is the password-change screen, with three masked boxes for the old password, the new one
 * and its repeat, plus save and exit buttons. save hands the three texts and the current session's
 * user id to ChangePassword on the main database, shows the result message and returns focus to
 * the box to retype. Return or Enter walks the focus down the boxes and then to save.
 */
#include "ui/shell/f_mm.h"

#include "core/data/db.h"
#include "core/masterdata/employees.h"
#include "core/shell/session.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace syt::ui {

namespace {
// The object name is what the screen's other code uses to tell the three boxes apart.
QLineEdit* passwordBox(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    return e;
}
}  // namespace

Tt_mm::Tt_mm(QWidget* parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_mm"));
    setWindowTitle(QStringLiteral("修改密码"));
    resize(320, 220);

    auto* oldBox = new QGroupBox(QStringLiteral("原密码"), this);
    m_oldPassword = passwordBox(oldBox, "cxtxtdt1");
    (new QVBoxLayout(oldBox))->addWidget(m_oldPassword);
    auto* newBox = new QGroupBox(QStringLiteral("新密码"), this);
    m_newPassword = passwordBox(newBox, "cxtxtdt2");
    m_repeated = passwordBox(newBox, "cxtxtdt3");
    auto* nl = new QVBoxLayout(newBox);
    nl->addWidget(m_newPassword);
    nl->addWidget(m_repeated);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(oldBox);
    layout->addWidget(newBox);
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("保存"), &m_save, [this] { save(); }},
                                       {"btn2", QStringLiteral("退出(Esc)"), &m_exit, CloseScreen(this)}}));
}

void Tt_mm::FormShow()
{
    m_oldPassword->setFocus();
}

// Returns true only for Changed; when Guarded returns false, no message is shown here.
bool Tt_mm::save()
{
    PasswordChangeResult r;
    if (!Guarded(this, [this, &r] {
            r = ChangePassword(Db::main(), Session::current().userid, m_oldPassword->text(), m_newPassword->text(),
                               m_repeated->text());
        }))
        return false;
    ShowMessage(r.message, this);
    // WrongOld selects the old password for retyping, and Mismatch the new one; every other status
    // leaves focus where it is.
    QLineEdit* again = r.status == PasswordChangeResult::WrongOld   ? m_oldPassword
                       : r.status == PasswordChangeResult::Mismatch ? m_newPassword
                                                                    : nullptr;
    if (again) {
        again->selectAll();
        again->setFocus();
    }
    return r.status == PasswordChangeResult::Changed;
}

bool Tt_mm::FormKeyDown(QKeyEvent* e)
{
    // The base class sees each key first; only a Return or Enter it leaves is handled below.
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    // On a push button Enter clicks it, so pressing Enter twice from the repeat box runs save.
    QWidget* f = focusWidget();
    if (f == m_oldPassword)
        m_newPassword->setFocus();
    else if (f == m_newPassword)
        m_repeated->setFocus();
    else if (f == m_repeated)
        m_save->setFocus();
    else if (auto* b = qobject_cast<QPushButton*>(f))
        b->click();
    else
        return false;
    return true;
}

}  // namespace syt::ui
