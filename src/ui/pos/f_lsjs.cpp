/*
 * Runs the retail settlement dialog: eight number boxes in a grid hold the cart total, the
 * discount, the amount due, the write-off, the two card parts, the cash and the change, and edits
 * to the editable boxes recompute the boxes that depend on them through the pos helpers. Only the
 * cashier's typing starts a recomputation: the handlers hang on textEdited, which a setText does
 * not emit. FormShow must seed the boxes from the input total before anything is read. settle()
 * validates the boxes, asks CheckTender and posts through PostRetailSale; only a sale with a
 * nonzero id reaches afterCommit, which records the outcome, prints the receipt and drives the
 * devices. m_cashTyped, the typed card parts and m_cardTypedLast are the state that the edit
 * handlers and the checks share.
 */
#include "ui/pos/f_lsjs.h"

#include "core/data/db.h"
#include "core/data/failurelog.h"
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
#include <utility>

namespace syt::ui {

using namespace pos;

namespace {

// Builds one large, bold, right-aligned NumberBox. rule defaults to the tender rule. A read-only
// box also gets a tinted style sheet, which a later setStyleSheet on the same box replaces.
QLineEdit* figureBox(QWidget* parent, const char* name, bool editable, NumberRule rule = NumberRule::Tender())
{
    auto* b = new NumberBox(parent, name, rule);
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

    m_total = figureBox(this, "cxclcdt1", false);
    // Only the discount box takes NumberRule::Whole; every other box keeps the default tender
    // rule.
    m_discount = figureBox(this, "cxclcdt2", true, NumberRule::Whole());
    m_due = figureBox(this, "cxclcdt3", false);
    m_writeOff = figureBox(this, "cxclcdt4", true);
    m_storedValue = figureBox(this, "cxclcdt5", true);
    m_bankCard = figureBox(this, "cxclcdt6", true);
    m_cash = figureBox(this, "cxclcdt7", true);
    m_change = figureBox(this, "cxclcdt8", false);
    // This replaces the read-only style that figureBox gave 找零, so the change has colors of its
    // own.
    m_change->setStyleSheet(QStringLiteral("QLineEdit { background: #fff4e0; color: #c0392b; }"));
    // ClickFocus keeps 合计 and 应收 out of the Tab order. 找零 can never take focus, so the cashier
    // tabs only through the boxes that take input.
    m_total->setFocusPolicy(Qt::ClickFocus);
    m_due->setFocusPolicy(Qt::ClickFocus);
    m_change->setFocusPolicy(Qt::NoFocus);

    auto* grid = new QGridLayout;
    // Caption and box pairs in screen order. The loop below puts caption r in column 0 and its box
    // in column 1.
    const struct {
        const char* caption;
        QLineEdit* box;
    } rows[] = {{"合计", m_total},         {"整单折扣", m_discount}, {"应收", m_due},  {"手动抹零金额", m_writeOff},
                {"充值卡", m_storedValue}, {"银联卡", m_bankCard},   {"实收", m_cash}, {"找零", m_change}};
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
    // The label stays hidden until showNotice gets non-empty text.
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("lbl1"));
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("color: #c0392b; font-weight: bold;"));
    m_notice->setVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_notice);
    layout->addStretch();
    // ButtonBar stores btn1 in m_settle. FormKeyDown moves focus there when Enter is pressed on
    // 实收.
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("结算(F2)"), &m_settle, [this] { settle(); }},
                                       {"btn2", QStringLiteral("取消(Esc)"), nullptr, CloseScreen(this)}}));

    // textEdited fires only on typing. A handler that rewrites other boxes with setText therefore
    // never sets off another handler.
    connect(m_discount, &QLineEdit::textEdited, this, [this] { discountChanged(); });
    connect(m_writeOff, &QLineEdit::textEdited, this, [this] { writeOffChanged(); });
    // b is captured by value, so each handler passes on the box that was typed in.
    for (QLineEdit* b : {m_storedValue, m_bankCard, m_cash})
        connect(b, &QLineEdit::textEdited, this, [this, b] { tenderChanged(b); });
    // Only these two boxes are filtered, because eventFilter acts only on their loss of focus.
    for (QLineEdit* b : {m_discount, m_cash})
        b->installEventFilter(this);
}

double Tt_lsjs::value(const QLineEdit* box) const
{
    // The text is trimmed, and 0 is passed as the fallback, so an empty box counts as zero in
    // every figure.
    return StrToFloatDef(box->text().trimmed(), 0);
}

QString Tt_lsjs::cashStillDue() const
{
    // The arguments go in the order due, write-off, bank card, stored value.
    return CashStillDue(value(m_due), value(m_writeOff), value(m_bankCard), value(m_storedValue));
}

void Tt_lsjs::FormShow()
{
    // Every box is reset on each showing. The discount goes to 100, the tenders and change to 0,
    // and 合计, 应收 and 实收 all to the input total, so with no discount and no card the whole due is
    // taken as cash.
    m_discount->setText(QStringLiteral("100"));
    m_bankCard->setText(QStringLiteral("0"));
    m_change->setText(QStringLiteral("0"));
    m_writeOff->setText(QStringLiteral("0"));
    m_storedValue->setText(QStringLiteral("0"));
    for (QLineEdit* b : {m_total, m_due, m_cash})
        b->setText(m_in.total);
    // The cash is reset to follow the cards, so a card part typed next lowers 实收.
    m_cashTyped = false;
    m_cash->setFocus();
    // Selecting all lets the cashier's first keystroke replace the proposed cash.
    m_cash->selectAll();
    devices::ShowOnDisplay(DisplayLamp::Total, m_total->text().trimmed());
}

void Tt_lsjs::FormClose()
{
    m_closing = true;  // 实收 losing the focus as the screen goes must not light a lamp again
    devices::ShowOnDisplay(DisplayLamp::None, QStringLiteral("0.00"));
}

void Tt_lsjs::resetChange()
{
    // When ChangeOf comes to zero the box shows a plain "0" rather than ChangeText's wording. Both
    // calls take the same five figures.
    if (ChangeOf(value(m_cash), value(m_bankCard), value(m_storedValue), value(m_writeOff), value(m_due)) == 0)
        m_change->setText(QStringLiteral("0"));
    else
        m_change->setText(
            ChangeText(value(m_cash), value(m_bankCard), value(m_storedValue), value(m_writeOff), value(m_due)));
}

void Tt_lsjs::discountChanged()
{
    // An emptied discount goes back to "100" before the recomputation; otherwise value() would
    // read it as 0.
    if (m_discount->text().trimmed().isEmpty())
        m_discount->setText(QStringLiteral("100"));
    // 应收 is recomputed from the total and the discount. The write-off is cleared because it was
    // given against the old due.
    m_due->setText(AmountDueText(value(m_total), value(m_discount)));
    m_writeOff->setText(QStringLiteral("0"));
    // The card parts as the cashier typed them, not as the last discount left them: typing
    // "50" passes through "5" on its way.
    const TendersAfterDiscount t = TendersForNewDue(value(m_due), m_due->text(), m_typedStoredValue, m_typedBankCard);
    // A box is rewritten only when its value differs, so a card part that still fits keeps its
    // text exactly as typed.
    for (const auto& [box, kept] : {std::pair{m_storedValue, t.storedValue}, std::pair{m_bankCard, t.bankCard}})
        if (value(box) != kept)
            box->setText(FloatToStr(kept));
    // 实收 takes the remainder from TendersForNewDue. Clearing m_cashTyped makes later card edits
    // keep adjusting it.
    m_cash->setText(t.cash);
    m_cashTyped = false;
    // The discount's notice replaces any refusal on show, or clears it when t.notice is empty.
    showNotice(t.notice);
    resetChange();
}

void Tt_lsjs::showNotice(const QString& text)
{
    m_notice->setText(text);
    // An empty text hides the label. The refusal flag is always dropped, so a caller that shows a
    // refusal must set it again afterwards, as showTypedRefusal does.
    m_notice->setVisible(!text.isEmpty());
    m_noticeRefuses = false;
}

void Tt_lsjs::writeOffChanged()
{
    // An emptied write-off reads "0" before 实收 is recomputed from it.
    if (m_writeOff->text().trimmed().isEmpty())
        m_writeOff->setText(QStringLiteral("0"));
    // The write-off sets 实收 anew, as a new discount does: it follows the cards again.
    m_cash->setText(cashStillDue());
    m_cashTyped = false;
    resetChange();
    // true: a notice left by an earlier discount change is cleared too, unless the new figures are
    // refused.
    showTypedRefusal(true);
}

Tender Tt_lsjs::figures() const
{
    // Every box goes through value(), so 找零 and the others count as 0 when empty.
    Tender t;
    t.total = value(m_total);
    t.discount = value(m_discount);
    t.due = value(m_due);
    t.writeOff = value(m_writeOff);
    t.storedValue = value(m_storedValue);
    t.bankCard = value(m_bankCard);
    t.cash = value(m_cash);
    t.change = value(m_change);
    return t;
}

void Tt_lsjs::showTypedRefusal(bool clearNotice)
{
    // A refusal is shown and flagged. Otherwise the notice is cleared when clearNotice is set, or
    // when what it shows is an old refusal; a discount notice stays when clearNotice is false.
    if (const std::optional<TenderRefusal> r = TypedTenderRefusal(figures(), m_cardTypedLast)) {
        showNotice(r->message);
        m_noticeRefuses = true;
    } else if (clearNotice || m_noticeRefuses) {
        showNotice(QString());
    }
}

void Tt_lsjs::tenderChanged(QLineEdit* changed)
{
    if (changed->text().trimmed().isEmpty()) {
        // An emptied tender box reads "0". A card part that is emptied also puts "0" into an empty
        // write-off.
        changed->setText(QStringLiteral("0"));
        if (changed != m_cash && m_writeOff->text().trimmed().isEmpty())
            m_writeOff->setText(QStringLiteral("0"));
    }
    // The card part as typed is kept for discountChanged, which tries to keep it when the due
    // changes. m_cardTypedLast tells TypedTenderRefusal and CheckTender which card the cashier
    // touched last.
    if (changed == m_storedValue) {
        m_typedStoredValue = value(m_storedValue);
        m_cardTypedLast = TenderRefusal::StoredValue;
    } else if (changed == m_bankCard) {
        m_typedBankCard = value(m_bankCard);
        m_cardTypedLast = TenderRefusal::BankCard;
    }
    // Once 实收 is typed it is taken as handed over and stays as typed until a discount or write-off
    // change resets m_cashTyped.
    if (changed == m_cash) {
        m_cashTyped = true;
    } else if (!m_cashTyped) {
        // A card part lowers the cash still due, until the cashier says what cash was handed over.
        m_cash->setText(cashStillDue());
    }
    // Unlike resetChange, 找零 here always takes ChangeText, with no "0" special case.
    m_change->setText(ChangeText(value(m_cash), value(m_bankCard), value(m_storedValue), value(m_writeOff), value(m_due)));
    // A card part beyond the due is said as it is typed, not first at 结算.
    showTypedRefusal(changed != m_cash);
}

bool Tt_lsjs::applyDiscountRule()
{
    // Returns true only when DiscountOnLeave rewrote the text. The setText does not emit
    // textEdited, so discountChanged is called by hand: a "0" left behind becomes "100", and 应收,
    // the card parts and 实收 are recomputed from it.
    const QString left = DiscountOnLeave(m_discount->text());
    if (left == m_discount->text())
        return false;
    m_discount->setText(left);
    discountChanged();
    return true;
}

bool Tt_lsjs::eventFilter(QObject* watched, QEvent* event)
{
    // m_closing stops the focus loss that closing causes from rewriting boxes or lighting a lamp.
    if (event->type() == QEvent::FocusOut && !m_closing) {
        if (watched == m_discount) {
            applyDiscountRule();
        } else if (watched == m_cash) {
            // An emptied 实收 reads "0" on leaving, and the display then shows the received amount.
            if (m_cash->text().trimmed().isEmpty())
                m_cash->setText(QStringLiteral("0"));
            devices::ShowOnDisplay(DisplayLamp::Received, m_cash->text().trimmed());
        }
    }
    // Every event still reaches the base filter; this one only reacts and never consumes.
    return Tt_base_1::eventFilter(watched, event);
}

bool Tt_lsjs::FormKeyDown(QKeyEvent* e)
{
    // Keys that the base class handles come first.
    if (Tt_base_1::FormKeyDown(e))
        return true;
    // F2 settles from any box, without leaving it first.
    if (e->key() == Qt::Key_F2) {
        settle();
        return true;
    }
    if (!IsEnter(e))
        return false;
    // Enter steps 充值卡 → 银联卡 → 实收 → 结算, and also from 抹零 and 整单折扣 to 实收. Enter on the button
    // settles; in any other box it is left unhandled.
    QWidget* next = nullptr;
    if (InFocus(m_cash) || InFocus(m_total) || InFocus(m_due))
        next = m_settle;
    else if (InFocus(m_bankCard) || InFocus(m_writeOff) || InFocus(m_discount))
        next = m_cash;
    else if (InFocus(m_storedValue))
        next = m_bankCard;
    else if (InFocus(m_settle)) {
        settle();
        return true;
    }
    if (!next)
        return false;
    next->setFocus();
    // The next box is selected whole so that typing replaces it.
    if (auto* box = qobject_cast<QLineEdit*>(next))
        box->selectAll();
    return true;
}

void Tt_lsjs::settle()
{
    // m_outcome is set only by afterCommit, so a second settle key after a successful post does
    // nothing.
    if (m_outcome)
        return;  // posted already: the screen is closing
    // F2 settles without leaving 整单折扣: its rule holds on every way to 结算. A rule that
    // changes the figures shows them first; the next settle key posts what is shown.
    if (applyDiscountRule()) {
        // Focus goes to 实收 with the recomputed figures on show; nothing is posted this time.
        m_cash->setFocus();
        m_cash->selectAll();
        return;
    }
    // The boxes are checked in screen order. The first text that TenderBoxValue rejects gets a
    // message and the focus. 合计 and 应收 are not checked.
    const struct {
        QLineEdit* box;
        const char* caption;
    } boxes[] = {{m_discount, "整单折扣"}, {m_writeOff, "手动抹零金额"}, {m_storedValue, "充值卡"},
                 {m_bankCard, "银联卡"},   {m_cash, "实收"},         {m_change, "找零"}};
    for (const auto& b : boxes) {
        if (!TenderBoxValue(b.box->text())) {
            ShowMessage(QString::fromUtf8(b.caption) + QStringLiteral("不是有效的金额，请重新输入"), this);
            b.box->setFocus();
            b.box->selectAll();
            return;
        }
    }
    // The figures are read only after every box has passed, and the same Tender goes to both the
    // check and the post.
    const Tender t = figures();
    Db& db = Db::main();
    try {
        // CheckTender may throw. The error is then shown and nothing is posted. A refusal of any
        // field other than cash, stored value or write-off focuses 银联卡.
        if (const auto refused = CheckTender(db, t, m_in.card, m_cardTypedLast)) {
            ShowMessage(refused->message, this);
            QLineEdit* box = refused->field == TenderRefusal::Cash          ? m_cash
                             : refused->field == TenderRefusal::StoredValue ? m_storedValue
                             : refused->field == TenderRefusal::WriteOff    ? m_writeOff
                                                                            : m_bankCard;
            box->setFocus();
            box->selectAll();
            return;
        }
    } catch (const std::exception& e) {
        ShowError(e, this);
        return;
    }
    // The entry joins the till's input with the figures as checked.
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
        // Only a discount refusal keeps the dialog open; every other refusal closes it without an
        // outcome.
        if (r.field() == posting::EntryField::Discount) {
            m_discount->setFocus();
            m_discount->selectAll();
        } else {
            reject();  // back to the till, which shows its cart as it now is
        }
        return;
    } catch (const DbLost& e) {
        // A connection lost anywhere but at the commit is reported, and the dialog stays open so
        // 结算 can be tried again.
        if (e.cut() != DbLost::Cut::Commit) {
            ShowFailure(RetailSaleFailureText(), e, this);
            return;
        }
        // Saved or not, nobody knows: the figures here may be of a sale that went through.
        LogFailure(RetailSaleFailureText(), e);
        // A non-empty m_commitUncertain together with no outcome is how the till learns of this
        // case after reject().
        m_commitUncertain = FailureReason(e);
        reject();
        return;
    } catch (const std::exception& e) {
        ShowFailure(RetailSaleFailureText(), e, this);
        return;
    }
    // An id of 0 means PostRetailSale posted nothing.
    if (posted.bseqid == 0) {
        reject();  // the cart was emptied meanwhile: nothing to settle
        return;
    }
    // afterCommit runs before accept, so outcome() is set by the time the caller sees the dialog
    // close.
    afterCommit(posted.bseqid, posted.czrq);
    accept();
}

void Tt_lsjs::afterCommit(qint64 bseqid, const QDateTime& czrq)
{
    SettleOutcome done;
    done.bseqid = bseqid;
    done.due = m_due->text().trimmed();
    done.change = m_change->text().trimmed();
    // The outcome is stored before the devices run. deviceFailures is filled in afterwards.
    m_outcome = done;
    Db& db = Db::main();
    SaleReceiptFigures f;
    f.total = m_total->text();
    f.due = m_due->text();
    f.discount = m_discount->text();
    f.cash = m_cash->text();
    f.change = m_change->text();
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
    // db and f are captured by reference, so this receipt callback is valid only while afterCommit
    // is running.
    d.receipt = [&](const ReceiptSettings& s, ReceiptOutput o) { return SaleReceipt(db, s, o, f); };
    // After the drawer step the display shows the change, and the voice reads the cash and the
    // change as they are shown.
    d.afterDrawer = [this] {
        devices::ShowOnDisplay(DisplayLamp::Change, m_change->text().trimmed());
        devices::SpeakSale(m_cash->text().trimmed(), m_change->text().trimmed());
    };
    // The failures are kept in the outcome and reported once here, under the sale's id.
    m_outcome->deviceFailures = RunDevicesAfterCommit(db, bseqid, d, this);
    ShowDeviceFailures(QStringLiteral("结算"), bseqid, m_outcome->deviceFailures, this);
}

}  // namespace syt::ui
