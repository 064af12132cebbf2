#pragma once
// Tt_lsjs (零售结算): takes payment for the till's cart and posts it. 合计 is the cart total;
// the cashier may give a whole-order discount (整单折扣, percent), write off small change
// (手动抹零金额) and split the payment into stored value (充值卡), bank card (银联卡) and cash
// (实收: what the cards leave, until the cashier types the cash handed over); 找零 follows.
// Every tender box takes at most two decimals. 结算(F2) checks the tenders and posts the
// sale in one transaction; only after the commit does the drawer open, the display show the
// change, the voice read the amounts and the receipt print. A device that fails then is
// reported; the sale stands. A card part is never above what is still due: change is cash,
// and a card part or write-off that 结算 would refuse is said below the boxes as it is typed.
// A cart below zero (a return, an exchange) is paid back in cash: 实收 shows the negative due.
// A commit whose answer the network cut (saved or not, nobody knows) closes the dialog
// without a word: a second 结算 could take the money twice, and the till says what to look at.
//
//     Tt_lsjs f(input, this);
//     OpenModal(f);
//     if (const auto done = f.outcome()) { 上笔小计 := done->due; 上笔找零 := done->change; ... }
//     else if (!f.commitUncertain().isEmpty()) { the till's words, RetailSaleUncertainText }

#include "core/pos/settlement.h"
#include "core/posting/posting.h"
#include "ui/kit/f_base_1.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace syt::ui {

// What the till hands to its settlement.
struct SettleInput {
    QString total;        // the cart total as the till's footer shows it ("12.50")
    posting::ShownLines shown;  // the cart's lines and sums the grid shows
    QString card;         // 卡号
    QString member;       // 会员
    QString salesperson;  // 销售员
    QString remark;       // 摘要
    QDate date;           // 发生日期; invalid: today
    bool printReceipt = false;  // 打印票据
    bool openDrawer = false;    // 开钱箱
    bool textReceipt = true;    // POS小票 (else 针式票据 when dotMatrix)
    bool dotMatrix = false;     // 针式票据
};

// A posted sale, for the till's 上笔小计 and 上笔找零.
struct SettleOutcome {
    qint64 bseqid = 0;
    QString due;     // 应收 as shown
    QString change;  // 找零 as shown
    QStringList deviceFailures;  // what did not work after the commit (already reported)
};

class Tt_lsjs : public Tt_base_1 {
    Q_OBJECT
public:
    explicit Tt_lsjs(const SettleInput& input, QWidget* parent = nullptr);

    std::optional<SettleOutcome> outcome() const { return m_outcome; }
    // Why it is not known whether the sale was saved (FailureReason of the cut commit); empty
    // when it is known.
    const QString& commitUncertain() const { return m_commitUncertain; }

    void settle();  // btn1 结算(F2)

protected:
    void FormShow() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double value(const QLineEdit* box) const;
    // 应收 less the write-off and the card parts, as 实收 shows it until the cashier types it.
    QString cashStillDue() const;
    // 整单折扣 changed: 应收 follows, 抹零 is 0, the card parts typed stay where they still fit
    // (the notice says which no longer do) and 实收 makes up the rest.
    void discountChanged();
    void showNotice(const QString& text);
    // 整单折扣's rule when it is left: empty, "0" or above 100 become "100", and the figures follow.
    bool applyDiscountRule();
    void writeOffChanged();
    // The figures as the boxes show them.
    pos::Tender figures() const;
    // The notice says what 结算 would refuse of the write-off and the card parts as they are
    // typed (TypedTenderRefusal); once they can stand it is cleared, as is any other notice
    // when clearNotice.
    void showTypedRefusal(bool clearNotice);
    void tenderChanged(QLineEdit* changed);
    // 找零 after a rule that resets it: "0" while no other tender is given, else the change.
    void resetChange();
    void afterCommit(qint64 bseqid, const QDateTime& czrq);

    SettleInput m_in;
    std::optional<SettleOutcome> m_outcome;
    QString m_commitUncertain;
    bool m_closing = false;
    QLineEdit* m_total = nullptr;        // cxclcdt1 合计
    QLineEdit* m_discount = nullptr;     // cxclcdt2 整单折扣
    QLineEdit* m_due = nullptr;          // cxclcdt3 应收
    QLineEdit* m_writeOff = nullptr;     // cxclcdt4 手动抹零金额
    QLineEdit* m_storedValue = nullptr;  // cxclcdt5 充值卡
    QLineEdit* m_bankCard = nullptr;     // cxclcdt6 银联卡
    QLineEdit* m_cash = nullptr;         // cxclcdt7 实收
    QLineEdit* m_change = nullptr;       // cxclcdt8 找零
    QPushButton* m_settle = nullptr;     // btn1 结算(F2)
    QLabel* m_notice = nullptr;          // lbl1 what a change of 整单折扣 did to the card parts,
                                         // or what 结算 would refuse of the figures typed
    bool m_noticeRefuses = false;        // lbl1 shows a refusal of the figures typed
    double m_typedStoredValue = 0;       // 充值卡 and 银联卡 as last typed
    double m_typedBankCard = 0;
    pos::TenderRefusal::Field m_cardTypedLast = pos::TenderRefusal::BankCard;  // of the two
    // 实收 typed since the dialog opened, the discount or the write-off changed: it is then the
    // cash handed over; until then it follows the cash still due.
    bool m_cashTyped = false;
};

}  // namespace syt::ui
