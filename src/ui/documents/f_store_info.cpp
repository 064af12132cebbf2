/*
 * Shows the register of posted documents as a report window, adds the 票据补打 and take-over toolbar
 * buttons, and puts a row of kind check boxes under the toolbar. Each report request carries the
 * ywlx codes of the ticked boxes. m_kindBoxes is built in the same order as RegisterKindBoxes(),
 * and extendRequest relies on that order to match each box to its kind. A double click, a reprint
 * or a take-over always acts on the focused row's ywlx and bseqid. When the grid is empty, reprint
 * and take-over do nothing and a double click opens the line screen with key 0.
 */
#include "ui/documents/f_store_info.h"

#include "core/documents/doc_register.h"
#include "core/documents/takeover.h"
#include "core/pos/reprint.h"
#include "core/shell/session.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/receipt_print.h"
#include "ui/kit/report_print.h"
#include "ui/kit/rightcheck.h"
#include "ui/kit/screens.h"
#include "ui/kit/waitwindow.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace syt::ui {

using namespace documents;
using namespace reports;

Tt_store_info::Tt_store_info(const ReportOpen& open, QWidget* parent) : ReportWindow(DocumentRegisterDef(), open, parent)
{
    m_reprint = addToolButton(QStringLiteral("btn2"), QStringLiteral("票据补打"));
    // The take-over button's caption and its visibility both come from the open mode, so one
    // window can serve as a receipt or a delivery take-over, or show no take-over button at all.
    m_takeOver = addToolButton(QStringLiteral("btn3"), TakeOverCaption(open.mode));
    m_takeOver->setToolTip(QStringLiteral("单击选择一个\"采购订单\",然后点击[订单入库]"));
    m_takeOver->setVisible(TakeOverButtonShown(open.mode));
    // reprint runs inside Guarded, while takeOver is connected directly because it catches
    // std::exception itself and reports the error with its own prefix.
    connect(m_reprint, &QPushButton::clicked, this, [this] { Guarded(this, [this] { reprint(); }); });
    connect(m_takeOver, &QPushButton::clicked, this, [this] { takeOver(); });

    // The kind boxes, under the toolbar, all unticked.
    auto* kinds = named(new QFrame(this), "pnl7");
    auto* grid = new QGridLayout(kinds);
    grid->setContentsMargins(8, 2, 8, 2);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(0);
    grid->addWidget(new QLabel(QStringLiteral("单据类型:"), kinds), 0, 0, 2, 1);
    const QVector<RegisterKindBox>& boxes = RegisterKindBoxes();
    for (int i = 0; i < boxes.size(); ++i) {
        auto* box = new QCheckBox(boxes[i].caption, kinds);
        box->setObjectName(boxes[i].name);
        // Column 0 holds the label spanning two rows, so the boxes fill columns 1 to 8 in rows of
        // eight; for example, i = 9 lands in row 1, column 2.
        grid->addWidget(box, i / 8, 1 + i % 8);
        m_kindBoxes << box;
    }
    // Column 9 is the first one after the boxes; giving it all spare width keeps the boxes packed
    // to the left.
    grid->setColumnStretch(9, 1);
    // This relies on the base window's layout being a QVBoxLayout. Index 1 places the panel
    // directly below the toolbar.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, kinds);
    this->grid()->setToolTip(QStringLiteral("双击查看单据明细"));
}

void Tt_store_info::FormShow()
{
    // Only the cash-box history mode shows a wait message. The guard lives for the whole base
    // FormShow, so the message covers the initial load.
    if (openArgs().mode == int(DocumentRegisterMode::CashBoxHistory)) {
        const WaitGuard wait(QStringLiteral("正在打开结算单据目录，请稍候..."));
        ReportWindow::FormShow();
    } else {
        ReportWindow::FormShow();
    }
}

void Tt_store_info::extendRequest(ReportRequest& r) const
{
    QStringList kinds;
    const QVector<RegisterKindBox>& boxes = RegisterKindBoxes();
    // The list is inserted even when it is empty, i.e. when no box is ticked. It is indexed by
    // position, so m_kindBoxes must keep the size RegisterKindBoxes() had at construction.
    for (int i = 0; i < boxes.size(); ++i)
        if (m_kindBoxes[i]->isChecked())
            kinds << boxes[i].ywlx;
    r.extra.insert(RegisterKindsKey(), kinds);
}

void Tt_store_info::gridDoubleClick()
{
    // The document's lines come with their own screen; until it is there nothing opens.
    const QString lines = QStringLiteral("Tt_bill_detail");
    // The registry is checked first, so the right check is never asked for when the lines screen
    // cannot open anyway.
    if (!ScreenRegistered(lines) || !RightCheck(QStringLiteral("单据明细"), RefusalWording::A, this))
        return;
    ScreenArgs args;
    args.mode = 2;
    args.period = period();
    // An empty grid gives key 0 instead of reading a current value.
    args.key = grid()->rowCount() > 0 ? grid()->currentValue(QStringLiteral("bseqid")).toLongLong() : 0;
    // A null result from CreateScreen opens nothing.
    if (std::unique_ptr<QDialog> screen = CreateScreen(lines, this, args))
        OpenModal(*screen);
}

void Tt_store_info::reprint()
{
    if (grid()->rowCount() == 0)
        return;
    const QString ywlx = grid()->currentValue(QStringLiteral("ywlx")).toString();
    const qint64 bseqid = grid()->currentValue(QStringLiteral("bseqid")).toLongLong();
    // If the kind has a print template, that template takes precedence and the till receipt is
    // never tried.
    if (const std::optional<QString> name = ReprintTemplateOf(ywlx)) {
        PrintDocument(Db::main(), *name, bseqid, this);
        return;
    }
    // Without a template, only retail kinds with stored receipt items are reprinted; any other
    // kind does nothing.
    if (!IsRetailKind(ywlx) || pos::ReceiptItems(Db::main(), bseqid).isEmpty())
        return;
    // The till's text receipt of the stored bill, with the operator logged in now.
    const QString operatorCaption = QStringLiteral("操作员:") + Session::current().name;
    // The output argument is ignored. The call returns the messages that failed, and these are
    // shown together, one per line.
    const QStringList failed = PrintTextReceipt(Db::main(), [&](const pos::ReceiptSettings& s, pos::ReceiptOutput) {
        return RetailReprint(Db::main(), s, bseqid, operatorCaption);
    });
    if (!failed.isEmpty())
        ShowError(failed.join(u'\n'), this);
}

void Tt_store_info::takeOver()
{
    if (grid()->rowCount() == 0)
        return;
    // The target depends on both the open mode and the row's kind. If there is no target (for
    // example, the focused row is not an order), nothing happens.
    const std::optional<TakeOverTarget> target =
        TakeOverTargetOf(openArgs().mode, grid()->currentValue(QStringLiteral("ywlx")).toString());
    if (!target)
        return;
    const qint64 bseqid = grid()->currentValue(QStringLiteral("bseqid")).toLongLong();
    const QString caption = QStringLiteral("小提示");
    const auto buttons = QMessageBox::Yes | QMessageBox::No;
    // Anything other than Yes, including closing the box, cancels before the database is touched.
    if (Msg(TakeOverQuestion(*target, bseqid), caption, QMessageBox::Question, buttons, this) != QMessageBox::Yes)
        return;
    try {
        // The order is not marked: a second take-over doubles its lines, so it asks first.
        if (OrderTakenOver(Db::main(), *target, bseqid)
            && Msg(TakeOverAgainQuestion(*target), caption, QMessageBox::Question, buttons, this) != QMessageBox::Yes)
            return;
        TakeOverOrder(Db::main(), *target, bseqid);
    } catch (const std::exception& e) {
        // The failure text and a full-width colon go in front of the exception's message. The
        // success message is then skipped.
        ShowError(e, this, TakeOverFailureText() + QStringLiteral("："));
        return;
    }
    // This is reached only when both confirmations were accepted and TakeOverOrder did not throw.
    ShowMessage(TakeOverSuccessText(), this);
}

}  // namespace syt::ui
