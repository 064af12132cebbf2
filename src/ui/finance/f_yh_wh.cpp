#include "ui/finance/f_yh_wh.h"

#include "core/data/db.h"
#include "core/util/numbers.h"
#include "ui/finance/finance_ui.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"
#include "ui/kit/numberbox.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace syt::ui {

using namespace finance;
using namespace posting;

Tt_yh_wh::Tt_yh_wh(AccountEditMode mode, qint64 accountId, QWidget* parent) : Tt_base_1(parent), m_mode(mode), m_id(accountId)
{
    setWindowTitle(mode == AccountEditMode::Add ? QStringLiteral("新增账户") : QStringLiteral("修改账户"));
    resize(380, 260);
    auto* box = named(new QGroupBox(QStringLiteral("账户信息"), this), "grp1");
    FormRows rows(box);
    cxtxtdt3 = rows.add<QLineEdit>(QStringLiteral("账户名称"), "cxtxtdt3", Required);
    cxtxtdt3->setMaxLength(50);
    cxclcdt1 = rows.add(QStringLiteral("期初金额"), new NumberBox(box, "cxclcdt1"));
    cxclcdt1->setAlignment(Qt::AlignRight);
    cxclcdt1->setText(QStringLiteral("0"));
    cxmm1 = rows.add<QPlainTextEdit>(QStringLiteral("摘要"), "cxmm1");
    cxmm1->setTabChangesFocus(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box, 1);
    lbl1 = named(new QLabel(this), "lbl1");
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("保存"), &btn1, [this] { btn1Click(); }},
                                       {"btn2", QStringLiteral("退出(Esc)"), nullptr, CloseScreen(this)}},
                                lbl1));
}

void Tt_yh_wh::FormShow()
{
    if (m_mode == AccountEditMode::Modify) {
        if (const std::optional<Account> a = LoadAccount(Db::main(), m_id)) {
            cxtxtdt3->setText(a->yhname);
            cxclcdt1->setText(FloatToStr(a->qcje));
            cxmm1->setPlainText(a->bz);
        }
    } else {
        cxclcdt1->setText(QStringLiteral("0"));
    }
    cxtxtdt3->setFocus();
}

void Tt_yh_wh::btn1Click()
{
    if (cxclcdt1->text().trimmed().isEmpty())
        cxclcdt1->setText(QStringLiteral("0"));
    const AccountInput in{cxtxtdt3->text(), cxclcdt1->text(), cxmm1->toPlainText()};
    try {
        if (m_mode == AccountEditMode::Add) {
            m_saved = AddAccount(Db::main(), in);
            lbl1->setText(QStringLiteral("账户“%1”已保存").arg(in.name.trimmed()));
            // Ready for the next account; the memo stays for it.
            cxtxtdt3->clear();
            cxclcdt1->setText(QStringLiteral("0"));
            cxtxtdt3->setFocus();
        } else {
            ModifyAccount(Db::main(), m_id, in);
            m_saved = m_id;
            lbl1->setText(QStringLiteral("账户“%1”已保存").arg(in.name.trimmed()));
        }
    } catch (const posting::Refusal& r) {
        ShowRefusal(r, {{posting::EntryField::Account, cxtxtdt3}, {posting::EntryField::Settled, cxclcdt1}}, this);
    }
}

bool Tt_yh_wh::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (IsEnterKey(e) && cxtxtdt3->hasFocus()) {
        btn1->setFocus();
        return true;
    }
    return false;
}

}  // namespace syt::ui
