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
    m_cxtxtdt1 = passwordBox(oldBox, "cxtxtdt1");
    (new QVBoxLayout(oldBox))->addWidget(m_cxtxtdt1);
    auto* newBox = new QGroupBox(QStringLiteral("新密码"), this);
    m_cxtxtdt2 = passwordBox(newBox, "cxtxtdt2");
    m_cxtxtdt3 = passwordBox(newBox, "cxtxtdt3");
    auto* nl = new QVBoxLayout(newBox);
    nl->addWidget(m_cxtxtdt2);
    nl->addWidget(m_cxtxtdt3);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(oldBox);
    layout->addWidget(newBox);
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("保存"), &m_btn1, [this] { btn1Click(); }},
                                       {"btn2", QStringLiteral("退出(Esc)"), &m_btn2, CloseScreen(this)}}));
}

void Tt_mm::FormShow()
{
    m_cxtxtdt1->setFocus();
}

bool Tt_mm::btn1Click()
{
    PasswordChangeResult r;
    if (!Guarded(this, [this, &r] {
            r = ChangePassword(Db::main(), Session::current().userid, m_cxtxtdt1->text(), m_cxtxtdt2->text(),
                               m_cxtxtdt3->text());
        }))
        return false;
    ShowMessage(r.message, this);
    QLineEdit* again = r.status == PasswordChangeResult::WrongOld   ? m_cxtxtdt1
                       : r.status == PasswordChangeResult::Mismatch ? m_cxtxtdt2
                                                                    : nullptr;
    if (again) {
        again->selectAll();
        again->setFocus();
    }
    return r.status == PasswordChangeResult::Changed;
}

bool Tt_mm::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    QWidget* f = focusWidget();
    if (f == m_cxtxtdt1)
        m_cxtxtdt2->setFocus();
    else if (f == m_cxtxtdt2)
        m_cxtxtdt3->setFocus();
    else if (f == m_cxtxtdt3)
        m_btn1->setFocus();
    else if (auto* b = qobject_cast<QPushButton*>(f))
        b->click();
    else
        return false;
    return true;
}

}  // namespace syt::ui
