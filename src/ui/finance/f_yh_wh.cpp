/*
 * Edits one money account in a modal form with three boxes: name, opening amount and memo. In
 * Modify mode FormShow loads the account by id into the boxes. save writes the account through
 * AddAccount or ModifyAccount and records the written id in m_saved for the account list to focus.
 * It shows what was saved in a label and leaves the form open. Refusals from the core are shown
 * with the focus on the name or opening box that they name.
 */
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
    m_name = rows.add<QLineEdit>(QStringLiteral("账户名称"), "cxtxtdt3", Required);
    m_name->setMaxLength(50);
    m_opening = rows.add(QStringLiteral("期初金额"), new NumberBox(box, "cxclcdt1", NumberRule::Tender()));
    m_opening->setAlignment(Qt::AlignRight);
    m_opening->setText(QStringLiteral("0"));
    m_remark = rows.add<QPlainTextEdit>(QStringLiteral("摘要"), "cxmm1");
    m_remark->setTabChangesFocus(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box, 1);
    m_savedNote = named(new QLabel(this), "lbl1");
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("保存"), &m_save, [this] { save(); }},
                                       {"btn2", QStringLiteral("退出(Esc)"), nullptr, CloseScreen(this)}},
                                m_savedNote));
}

void Tt_yh_wh::FormShow()
{
    if (m_mode == AccountEditMode::Modify) {
        // If no account has that id, the boxes stay as the constructor left them: an empty name
        // and an opening amount of 0.
        if (const std::optional<Account> a = LoadAccount(Db::main(), m_id)) {
            m_name->setText(a->yhname);
            m_opening->setText(FloatToStr(a->qcje));
            m_remark->setPlainText(a->bz);
        }
    } else {
        m_opening->setText(QStringLiteral("0"));
    }
    m_name->setFocus();
}

void Tt_yh_wh::save()
{
    // An empty opening box becomes "0" before the input is built, so the core never receives blank
    // text for the amount.
    if (m_opening->text().trimmed().isEmpty())
        m_opening->setText(QStringLiteral("0"));
    const AccountInput in{m_name->text(), m_opening->text(), m_remark->toPlainText()};
    try {
        if (m_mode == AccountEditMode::Add) {
            // One editor session can add several accounts; m_saved keeps only the id of the last
            // one, which the list then focuses.
            m_saved = AddAccount(Db::main(), in);
            m_savedNote->setText(QStringLiteral("账户“%1”已保存").arg(in.name.trimmed()));
            // Ready for the next account; the memo stays for it.
            m_name->clear();
            m_opening->setText(QStringLiteral("0"));
            m_name->setFocus();
        } else {
            ModifyAccount(Db::main(), m_id, in);
            m_saved = m_id;
            m_savedNote->setText(QStringLiteral("账户“%1”已保存").arg(in.name.trimmed()));
        }
    } catch (const posting::Refusal& r) {
        // An Account refusal focuses the name box and a Settled refusal focuses the opening box. A
        // refusal naming any other field leaves the focus where it is.
        ShowRefusal(r, {{posting::EntryField::Account, m_name}, {posting::EntryField::Settled, m_opening}}, this);
    }
}

bool Tt_yh_wh::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    // Enter in the name box moves the focus to 保存 without pressing it, so saving still needs a
    // second key press.
    if (IsEnterKey(e) && m_name->hasFocus()) {
        m_save->setFocus();
        return true;
    }
    return false;
}

}  // namespace syt::ui
