/*
 * Builds the price-adjustment screen on the shared document entry screen. BillZkConfig supplies
 * the captions, keys and posting hook, and the constructor hides the warehouse and history
 * controls, sets the line columns and adds a status label. A line is made in two steps. findGoods
 * opens the purchase detail screen and keeps the chosen goods id, warehouse, status text and
 * quantity as a pending pick. addPicked then sends that pick, with the typed difference, to
 * AddAdjustmentLine, clears the pick and reloads the lines. resetSettled runs after each accepted
 * line, so the settled box follows the grid footer.
 */
#include "ui/documents/f_bill_zk.h"

#include "core/documents/price_adjustment.h"
#include "core/masterdata/partners.h"
#include "core/posting/kinds.h"
#include "core/reports/purchase_reports.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/screens.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace syt::ui {

using namespace documents;
using namespace posting;

DocumentConfig BillZkConfig()
{
    DocumentConfig c;
    c.title = QStringLiteral("采购调价");
    c.table = WorkTable::BuyTj;
    c.lineEditorMode = LineEditorMode::BuyTj;
    c.partnerLabel = QStringLiteral("供货单位");
    c.partnerHint = QStringLiteral("选择供货单位");
    c.companyPickerMode = int(CompanyPickerMode::BillZk);
    c.employeePickerMode = 23;
    c.accountLabel = QStringLiteral("付款账户");
    c.accountHint = QStringLiteral("选择供货单位");
    c.accountPickerMode = 15;
    c.postCaption = QStringLiteral("调价审核(F8)");
    c.addCaption = QStringLiteral("加入调价单");
    c.companyCaption = QStringLiteral("品牌/品名");
    c.priceCaption = QStringLiteral("差价");
    c.storeCaption = QStringLiteral("仓库");
    c.searchModes = reports::PriceAdjustSearchEntries();
    c.searchSection = QStringLiteral("BILLZK");
    c.printKey = QStringLiteral("BILLZKPRINTS");
    c.voidQuestion = QStringLiteral("确定作废本次调价单据吗？");
    c.templateName = posting::KindOf(posting::BusinessKind::PriceAdjustment).slip;
    c.failureText = QStringLiteral("调价失败");
    c.discountMovesSettled = false;
    // The hook uses no screen state. It only forwards the database, the entry and the progress
    // callback to PostPriceAdjustment.
    c.post = [](Db& db, const DocumentEntry& e, const LineProgress& progress) { return PostPriceAdjustment(db, e, progress); };
    return c;
}

Tt_bill_zk::Tt_bill_zk(QWidget* parent) : DocumentScreen(BillZkConfig(), parent)
{
    // No warehouse is chosen in the header, because each line takes its warehouse from the picked
    // receipt line in m_pickedStore.
    for (QWidget* w :
         std::initializer_list<QWidget*>{warehouseBox, warehouseLabel, warehouseButton, upperHistoryButton, lowerHistoryButton})
        w->hide();
    priceLabel->setText(QStringLiteral("差价"));
    linesGrid->setColumns({
        {QStringLiteral("代号"), QStringLiteral("goodsid"), 40},
        {QStringLiteral("品牌/品名"), QStringLiteral("company"), 120},
        {QStringLiteral("规格/型号"), QStringLiteral("cc"), 70},
        {QStringLiteral("单位"), QStringLiteral("unit"), 35},
        {QStringLiteral("厂家/产地"), QStringLiteral("spec"), 80},
        {QStringLiteral("色号"), QStringLiteral("jj"), 50},
        {QStringLiteral("等级"), QStringLiteral("color"), 50},
        {QStringLiteral("采购数量"), QStringLiteral("total"), 70, QStringLiteral("0.00")},
        {QStringLiteral("差价"), QStringLiteral("price"), 70, QStringLiteral("0.00")},
        {QStringLiteral("金额"), QStringLiteral("amount"), 80, QStringLiteral("0.00")},
        {QStringLiteral("仓库"), QStringLiteral("store"), 70},
    });
    // The status label goes first in the exit bar and starts hidden. findGoods shows it with the
    // pick's status, and addPicked clears and hides it once the line is accepted.
    m_status = named(new QLabel(exitBar), "lbl4");
    QPalette p = m_status->palette();
    p.setColor(QPalette::WindowText, Qt::darkBlue);
    m_status->setPalette(p);
    m_status->hide();
    // The cast requires the exit bar's layout to be a QHBoxLayout.
    static_cast<QHBoxLayout*>(exitBar->layout())->insertWidget(0, m_status);
}

void Tt_bill_zk::FormShow()
{
    DocumentScreen::FormShow();
    // findGoods opens Tt_buy_detail by class name and returns silently when CreateScreen gives
    // nothing. Search is therefore enabled only while that screen is registered.
    searchButton->setEnabled(ScreenRegistered(QStringLiteral("Tt_buy_detail")));
}

void Tt_bill_zk::resetSettled()
{
    // Footer item 3 is passed both as its shown text and as a number. The core function derives
    // the proposed settled amount from them.
    settledBox->setText(ProposedAdjustmentSettlement(linesGrid->footerText(3), linesGrid->footerValue(3).toDouble()));
}

void Tt_bill_zk::findGoods()
{
    ScreenArgs args;
    // The picker opens in the price-adjust pick mode, filtered by the code box text and the
    // selected search mode index.
    args.mode = int(reports::PurchaseDetailMode::PriceAdjustPick);
    args.key = codeBox->text();
    args.callerEntry = searchModes->currentIndex();
    const std::unique_ptr<QDialog> picker = CreateScreen(QStringLiteral("Tt_buy_detail"), this, args);
    if (!picker)
        return;
    OpenModal(*picker);
    // The choice is read back from the dialog's "choice" property after it closes. An empty map
    // means nothing was chosen, and the earlier pending pick stays as it was.
    const QVariantMap pick = picker->property("choice").toMap();
    if (pick.isEmpty())
        return;
    bool numbered = false;
    // A goodsid that does not convert to int clears the pending goods rather than storing 0. For
    // example, "12" gives 12, and an empty value gives nullopt, so addPicked then sends an empty
    // code.
    const int goodsid = pick.value(QStringLiteral("goodsid")).toInt(&numbered);
    setPickedGoods(numbered ? std::optional<int>(goodsid) : std::nullopt);
    m_pickedStore = pick.value(QStringLiteral("store")).toString();
    m_status->setText(pick.value(QStringLiteral("status")).toString());
    m_status->show();
    quantityBox->setText(pick.value(QStringLiteral("quantity")).toString());
    // The quantity comes prefilled from the pick, so the difference per unit is the next thing to
    // type.
    priceBox->setFocus();
}

void Tt_bill_zk::addPicked()
{
    // The pending goods id as text (empty when none), its warehouse and the two typed boxes go to
    // the core checks. A refusal carries its message and the box to blame.
    const std::optional<AdjustmentRefusal> refused =
        AddAdjustmentLine(Db::main(), {pickedGoods() ? QString::number(*pickedGoods()) : QString(), m_pickedStore,
                                       quantityBox->text(), priceBox->text()});
    if (refused) {
        ShowMessage(refused->message, this);
        // Quantity and Difference refusals focus their own boxes; any other refusal focuses the
        // code box. The pending pick is kept either way.
        QLineEdit* focus = refused->box == AdjustmentBox::Quantity     ? quantityBox
                           : refused->box == AdjustmentBox::Difference ? priceBox
                                                                       : codeBox;
        focus->setFocus();
        return;
    }
    // The pick is cleared only after the line is accepted, so a refused line can be corrected
    // without picking again.
    quantityBox->clear();
    priceBox->clear();
    setPickedGoods(std::nullopt);
    m_pickedStore.clear();
    m_status->clear();
    m_status->hide();
    codeBox->clear();
    // The grid is reloaded from the work table and the last row is selected as the new line. Only
    // then is the settled box recomputed, from the updated footer.
    reloadLines();
    linesGrid->setCurrentRowIndex(linesGrid->rowCount() - 1);
    resetSettled();
    focusCode();
}

QWidget* Tt_bill_zk::focusAfterEnter(QWidget* from)
{
    // Enter in the handler box skips straight to the code box; every other field follows the base
    // order.
    if (from == handlerBox)
        return codeBox;
    return DocumentScreen::focusAfterEnter(from);
}

}  // namespace syt::ui
