#include "ui/pos/f_lsjs.h"

#include "core/data/db.h"
#include "core/pos/retail_sale.h"
#include "core/pos/settlement.h"
#include "core/posting/kinds.h"
#include "core/shell/session.h"
#include "core/util/numbers.h"
#include "devices/display.h"
#include "devices/ports.h"
#include "devices/voice.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"
#include "ui/kit/numberbox.h"
#include "ui/pos/member_ui.h"
#include "ui/pos/retail_entry.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace syt::ui {

using namespace pos;

namespace {

QLineEdit* figureBox(QWidget* parent, const char* name, bool editable, bool digitsOnly = false)
{
    auto* b = new NumberBox(parent, name, digitsOnly ? NumberRule::Whole() : NumberRule::Signed());
    QFont f = b->font();
    f.setPixelSize(22);
    f.setBold(true);
    b->setFont(f);
    b->setAlignment(Qt::AlignRight);
    b->setMinimumWidth(200);
    if (!editable) {
        b->setReadOnly(true);
        b->setStyleSheet(QStringLiteral("QLineEdit { background: #eef2f7; color: #1f4e9c; }"));
    }
    return b;
}

}  // namespace

Tt_lsjs::Tt_lsjs(const SettleInput& input, QWidget* parent) : Tt_base_1(parent), m_in(input)
{
    setObjectName(QStringLiteral("t_lsjs"));
    setWindowTitle(QStringLiteral("零售结算"));
    resize(420, 470);

    m_cxclcdt1 = figureBox(this, "cxclcdt1", false);
    m_cxclcdt2 = figureBox(this, "cxclcdt2", true, true);
    m_cxclcdt3 = figureBox(this, "cxclcdt3", false);
    m_cxclcdt4 = figureBox(this, "cxclcdt4", true);
    m_cxclcdt5 = figureBox(this, "cxclcdt5", true);
    m_cxclcdt6 = figureBox(this, "cxclcdt6", true);
    m_cxclcdt7 = figureBox(this, "cxclcdt7", true);
    m_cxclcdt8 = figureBox(this, "cxclcdt8", false);
    m_cxclcdt8->setStyleSheet(QStringLiteral("QLineEdit { background: #fff4e0; color: #c0392b; }"));
    m_cxclcdt1->setFocusPolicy(Qt::ClickFocus);
    m_cxclcdt3->setFocusPolicy(Qt::ClickFocus);
    m_cxclcdt8->setFocusPolicy(Qt::NoFocus);

    auto* grid = new QGridLayout;
    const struct {
        const char* caption;
        QLineEdit* box;
    } rows[] = {{"合计", m_cxclcdt1},       {"整单折扣", m_cxclcdt2}, {"应收", m_cxclcdt3}, {"手动抹零金额", m_cxclcdt4},
                {"充值卡", m_cxclcdt5},     {"银联卡", m_cxclcdt6},      {"实收", m_cxclcdt7}, {"找零", m_cxclcdt8}};
    int r = 0;
    for (const auto& row : rows) {
        auto* caption = new QLabel(QString::fromUtf8(row.caption), this);
        QFont f = caption->font();
        f.setPixelSize(16);
        caption->setFont(f);
        grid->addWidget(caption, r, 0, Qt::AlignRight);
        grid->addWidget(row.box, r, 1);
        ++r;
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("结算(F2)"), &m_btn1, [this] { btn1Click(); }},
                                       {"btn2", QStringLiteral("取消(Esc)"), nullptr, CloseScreen(this)}}));

    connect(m_cxclcdt2, &QLineEdit::textEdited, this, [this] { discountChanged(); });
    connect(m_cxclcdt4, &QLineEdit::textEdited, this, [this] { writeOffChanged(); });
    for (QLineEdit* b : {m_cxclcdt5, m_cxclcdt6, m_cxclcdt7})
        connect(b, &QLineEdit::textEdited, this, [this, b] { tenderChanged(b); });
    for (QLineEdit* b : {m_cxclcdt2, m_cxclcdt7})
        b->installEventFilter(this);
}

double Tt_lsjs::value(const QLineEdit* box) const
{
    return StrToFloatDef(box->text().trimmed(), 0);
}

void Tt_lsjs::FormShow()
{
    m_cxclcdt2->setText(QStringLiteral("100"));
    m_cxclcdt6->setText(QStringLiteral("0"));
    m_cxclcdt8->setText(QStringLiteral("0"));
    m_cxclcdt4->setText(QStringLiteral("0"));
    m_cxclcdt5->setText(QStringLiteral("0"));
    for (QLineEdit* b : {m_cxclcdt1, m_cxclcdt3, m_cxclcdt7})
        b->setText(m_in.total);
    m_cxclcdt7->setFocus();
    m_cxclcdt7->selectAll();
    devices::ShowOnDisplay(DisplayLamp::Total, m_cxclcdt1->text().trimmed());
}

void Tt_lsjs::FormClose()
{
    m_closing = true;  // 实收 losing the focus as the screen goes must not light a lamp again
    devices::ShowOnDisplay(DisplayLamp::None, QStringLiteral("0.00"));
}

void Tt_lsjs::resetChange()
{
    if (value(m_cxclcdt5) == 0 && value(m_cxclcdt6) == 0 && Fmt2(value(m_cxclcdt7) + value(m_cxclcdt4) - value(m_cxclcdt3)) == QLatin1String("0.00"))
        m_cxclcdt8->setText(QStringLiteral("0"));
    else
        m_cxclcdt8->setText(ChangeText(value(m_cxclcdt7), value(m_cxclcdt6), value(m_cxclcdt5), value(m_cxclcdt4), value(m_cxclcdt3)));
}

void Tt_lsjs::discountChanged()
{
    if (m_cxclcdt2->text().trimmed().isEmpty())
        m_cxclcdt2->setText(QStringLiteral("100"));
    m_cxclcdt3->setText(AmountDueText(value(m_cxclcdt1), value(m_cxclcdt2)));
    m_cxclcdt4->setText(QStringLiteral("0"));
    m_cxclcdt6->setText(QStringLiteral("0"));
    m_cxclcdt7->setText(m_cxclcdt3->text());
    resetChange();
}

void Tt_lsjs::writeOffChanged()
{
    if (m_cxclcdt4->text().trimmed().isEmpty())
        m_cxclcdt4->setText(QStringLiteral("0"));
    m_cxclcdt7->setText(CashAfterWriteOff(value(m_cxclcdt3), value(m_cxclcdt4)));
    resetChange();
}

void Tt_lsjs::tenderChanged(QLineEdit* changed)
{
    if (changed->text().trimmed().isEmpty()) {
        changed->setText(QStringLiteral("0"));
        if (changed != m_cxclcdt7 && m_cxclcdt4->text().trimmed().isEmpty())
            m_cxclcdt4->setText(QStringLiteral("0"));
    }
    m_cxclcdt8->setText(ChangeText(value(m_cxclcdt7), value(m_cxclcdt6), value(m_cxclcdt5), value(m_cxclcdt4), value(m_cxclcdt3)));
}

bool Tt_lsjs::applyDiscountRule()
{
    const QString left = DiscountOnLeave(m_cxclcdt2->text());
    if (left == m_cxclcdt2->text())
        return false;
    m_cxclcdt2->setText(left);
    discountChanged();
    return true;
}

bool Tt_lsjs::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && !m_closing) {
        if (watched == m_cxclcdt2) {
            applyDiscountRule();
        } else if (watched == m_cxclcdt7) {
            if (m_cxclcdt7->text().trimmed().isEmpty())
                m_cxclcdt7->setText(QStringLiteral("0"));
            devices::ShowOnDisplay(DisplayLamp::Received, m_cxclcdt7->text().trimmed());
        }
    }
    return Tt_base_1::eventFilter(watched, event);
}

bool Tt_lsjs::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (e->key() == Qt::Key_F2) {
        btn1Click();
        return true;
    }
    if (!IsEnter(e))
        return false;
    QWidget* next = nullptr;
    if (InFocus(m_cxclcdt7) || InFocus(m_cxclcdt1) || InFocus(m_cxclcdt3))
        next = m_btn1;
    else if (InFocus(m_cxclcdt6) || InFocus(m_cxclcdt4) || InFocus(m_cxclcdt2))
        next = m_cxclcdt7;
    else if (InFocus(m_cxclcdt5))
        next = m_cxclcdt6;
    else if (InFocus(m_btn1)) {
        btn1Click();
        return true;
    }
    if (!next)
        return false;
    next->setFocus();
    if (auto* box = qobject_cast<QLineEdit*>(next))
        box->selectAll();
    return true;
}

void Tt_lsjs::btn1Click()
{
    if (m_outcome)
        return;  // posted already: the screen is closing
    // F2 settles without leaving 整单折扣: its rule holds on every way to 结算. A rule that
    // changes the figures shows them first; the next settle key posts what is shown.
    if (applyDiscountRule()) {
        m_cxclcdt7->setFocus();
        m_cxclcdt7->selectAll();
        return;
    }
    const struct {
        QLineEdit* box;
        const char* caption;
    } boxes[] = {{m_cxclcdt2, "整单折扣"}, {m_cxclcdt4, "手动抹零金额"}, {m_cxclcdt5, "充值卡"},
                 {m_cxclcdt6, "银联卡"},   {m_cxclcdt7, "实收"},         {m_cxclcdt8, "找零"}};
    for (const auto& b : boxes) {
        if (!TenderBoxValue(b.box->text())) {
            ShowMessage(QString::fromUtf8(b.caption) + QStringLiteral("不是有效的金额，请重新输入"), this);
            b.box->setFocus();
            b.box->selectAll();
            return;
        }
    }
    Tender t;
    t.total = value(m_cxclcdt1);
    t.discount = value(m_cxclcdt2);
    t.due = value(m_cxclcdt3);
    t.writeOff = value(m_cxclcdt4);
    t.storedValue = value(m_cxclcdt5);
    t.bankCard = value(m_cxclcdt6);
    t.cash = value(m_cxclcdt7);
    t.change = value(m_cxclcdt8);
    Db& db = Db::main();
    try {
        if (const auto refused = CheckTender(db, t, m_in.card)) {
            ShowMessage(refused->message, this);
            QLineEdit* box = refused->field == TenderRefusal::Cash          ? m_cxclcdt7
                             : refused->field == TenderRefusal::StoredValue ? m_cxclcdt5
                                                                            : m_cxclcdt6;
            box->setFocus();
            box->selectAll();
            return;
        }
    } catch (const std::exception& e) {
        ShowError(e, this);
        return;
    }
    RetailSaleEntry entry;
    entry.card = m_in.card;
    entry.salesperson = m_in.salesperson;
    entry.businessDate = m_in.date;
    entry.remark = m_in.remark;
    entry.tender = t;
    entry.shown = m_in.shown;
    PostedRetailSale posted;
    try {
        posted = PostRetailSale(db, entry);
    } catch (const posting::Refusal& r) {
        ShowMessage(r.message(), this);
        if (r.field() == posting::EntryField::Discount) {
            m_cxclcdt2->setFocus();
            m_cxclcdt2->selectAll();
        } else {
            reject();  // back to the till, which shows its cart as it now is
        }
        return;
    } catch (const std::exception& e) {
        ShowFailure(RetailSaleFailureText(), e, this);
        return;
    }
    if (posted.bseqid == 0) {
        reject();  // the cart was emptied meanwhile: nothing to settle
        return;
    }
    afterCommit(posted.bseqid, posted.czrq);
    accept();
}

void Tt_lsjs::afterCommit(qint64 bseqid, const QDateTime& czrq)
{
    SettleOutcome done;
    done.bseqid = bseqid;
    done.due = m_cxclcdt3->text().trimmed();
    done.change = m_cxclcdt8->text().trimmed();
    m_outcome = done;
    Db& db = Db::main();
    SaleReceiptFigures f;
    f.total = m_cxclcdt1->text();
    f.due = m_cxclcdt3->text();
    f.discount = m_cxclcdt2->text();
    f.cash = m_cxclcdt7->text();
    f.change = m_cxclcdt8->text();
    f.member = m_in.member;
    f.card = m_in.card;
    f.operatorCaption = QStringLiteral("操作员:") + Session::current().name;
    f.printed = czrq;  // the sale's entry time
    f.bseqid = bseqid;
    AfterCommitDevices d;
    d.openDrawer = m_in.openDrawer;
    d.print = m_in.printReceipt;
    d.textReceipt = m_in.textReceipt;
    d.dotMatrix = m_in.dotMatrix;
    d.slip = posting::KindOf(posting::BusinessKind::RetailSale).slip;
    d.receipt = [&](const ReceiptSettings& s, ReceiptOutput o) { return SaleReceipt(db, s, o, f); };
    d.afterDrawer = [this] {
        devices::ShowOnDisplay(DisplayLamp::Change, m_cxclcdt8->text().trimmed());
        devices::SpeakSale(m_cxclcdt7->text().trimmed(), m_cxclcdt8->text().trimmed());
    };
    m_outcome->deviceFailures = RunDevicesAfterCommit(db, bseqid, d, this);
    ShowDeviceFailures(QStringLiteral("结算"), bseqid, m_outcome->deviceFailures, this);
}

}  // namespace syt::ui
