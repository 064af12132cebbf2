/*
 * Builds the transfer-between-warehouses document. StoreYdConfig fills the shared DocumentConfig
 * with this screen's captions, search and print keys and a post callback, and Tt_store_yd reshapes
 * a StockEntryScreen around it. The partner box holds the source warehouse (调出仓库) and the remark
 * box holds the target warehouse (调入仓库). Posting copies partner, remark, handler, date and shown
 * into a stock::TransferEntry. Goods come from the stock picker, so each line takes its source
 * warehouse from the picked row. The key handling keeps the target box pick-only and turns Enter
 * in the lines grid into editing the line.
 */
#include "ui/stock/f_store_yd.h"

#include "core/masterdata/codetree.h"
#include "core/masterdata/stockview.h"
#include "core/posting/kinds.h"
#include "core/stock/transfer.h"
#include "ui/documents/document_configs.h"
#include "ui/kit/datebox.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/widgetutil.h"
#include "ui/masterdata/f_flwh.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace syt::ui {

using posting::EntryField;

DocumentConfig StoreYdConfig()
{
    DocumentConfig c;
    c.title = QStringLiteral("移库调拨单");
    c.table = posting::WorkTable::StoreYd;
    c.lineEditorMode = documents::LineEditorMode::StoreYd;
    c.partnerHint = QStringLiteral("选择调出仓库");
    c.employeePickerMode = 13;
    c.postCaption = QStringLiteral("移库审核(F8)");
    // This screen's own captions, without their closing parenthesis.
    c.deleteCaption = QStringLiteral("删除(F10");
    c.voidCaption = QStringLiteral("作废(F11");
    c.addCaption = QStringLiteral("加入移库单");
    c.searchModes = ExactSearchModes();
    c.searchSection = QStringLiteral("STOREYD");
    c.printKey = QStringLiteral("STOREYDPRINTS");
    c.voidQuestion = QStringLiteral("确定作废本次移库单据吗？");
    c.templateName = posting::KindOf(posting::BusinessKind::TransferOut).slip;
    c.failureText = QStringLiteral("移库失败");
    c.enterInGrid = false;
    // The slip is the move-out document, printed with its own template.
    c.post = [](Db& db, const posting::DocumentEntry& e, const posting::LineProgress& p) {
        // The target warehouse travels in the entry's remark field because the remark box holds
        // 调入仓库 here. Only the moveOut part of PostTransfer's result becomes the value of the
        // posting.
        stock::TransferEntry t;
        t.source = e.partner;
        t.target = e.remark;
        t.handler = e.handler;
        t.date = e.date;
        t.shown = e.shown;
        return stock::PostTransfer(db, t, p).moveOut;
    };
    return c;
}

// The config already has a post callback, so the base constructor keeps it and never routes
// posting to postLines.
Tt_store_yd::Tt_store_yd(QWidget* parent) : StockEntryScreen(StoreYdConfig(), parent)
{
    setWindowTitle(QStringLiteral("移库调拨"));
    // This records the transfer-source mode. completeLine can then fall back to the partner box as
    // the line's warehouse, and the Warehouse entry field focuses the partner box. It also hides
    // the money, account, warehouse list, price and history widgets.
    warehouseInsteadOfPartner(QStringLiteral("调出仓库"), int(CategoryEditorMode::TransferSourceStore));
    quantityColumns(QStringLiteral("移库数量"), QStringLiteral("移出仓库"));
    quantityLabel->setText(QStringLiteral("移动数量"));
    // Without config.ini, the search mode box shows its first item.
    firstSearchModeWithoutConfig();

    // 调入仓库 in the remark's row, with its own picker; the buttons take the names the
    // screen gives them (btn9 beside 调出仓库, btn2 beside 调入仓库).
    remarkLabel->setText(QStringLiteral("调入仓库"));
    // The target box is sized to the source box's width as it stands during construction.
    remarkBox->setFixedWidth(partnerBox->width());
    warehouseButton->setObjectName(QString());
    partnerButton->setObjectName(QStringLiteral("btn9"));
    m_targetButton = named(new QToolButton(headerPanel), "btn2");
    m_targetButton->setText(QStringLiteral("..."));
    m_targetButton->setToolTip(QStringLiteral("选择调入仓库"));
    m_targetButton->setFocusPolicy(Qt::NoFocus);
    // The button goes right after remarkBox in the horizontal layout at row 1, column 1 of
    // headerFields. If that cell is not a QHBoxLayout, the button stays an unplaced child of
    // headerPanel.
    if (QLayoutItem* row = headerFields->itemAtPosition(1, 1))
        if (auto* box = qobject_cast<QHBoxLayout*>(row->layout()))
            box->insertWidget(box->indexOf(remarkBox) + 1, m_targetButton);
    OnClick(m_targetButton, [this] { pickTarget(); });
}

// Unlike the base picker, which moves on to the handler, this moves focus to the target box so
// both warehouses are picked in turn. A cancelled pick changes neither text nor focus.
void Tt_store_yd::pickPartner()
{
    if (const std::optional<QString> store = PickCategory(CategoryEditorMode::TransferSourceStore, this)) {
        partnerBox->setText(*store);
        remarkBox->setFocus();
    }
}

// The list uses the transfer-target mode. A cancelled pick leaves the box and the focus as they
// are.
void Tt_store_yd::pickTarget()
{
    if (const std::optional<QString> store = PickCategory(CategoryEditorMode::TransferTargetStore, this)) {
        remarkBox->setText(*store);
        handlerBox->setFocus();
    }
}

// Opens on the picker's first row. The picked row's warehouse becomes the line's store through
// completeLine.
void Tt_store_yd::findGoods()
{
    pickFromStock(int(StoreStockMode::Transfer));
}

// Every other field, including Warehouse (the partner box), is handled by the base.
void Tt_store_yd::focusField(EntryField field)
{
    if (field == EntryField::TargetWarehouse)
        remarkBox->setFocus();
    else
        StockEntryScreen::focusField(field);
}

// The Enter order runs source, target, handler, goods code. The date box also goes to the code,
// and the quantity jumps straight to the add button.
QWidget* Tt_store_yd::focusAfterEnter(QWidget* from)
{
    if (from == partnerBox)
        return remarkBox;
    if (from == remarkBox)
        return handlerBox;
    if (from == handlerBox || from == dateBox)
        return codeBox;
    if (from == quantityBox)
        return addButton;
    return StockEntryScreen::focusAfterEnter(from);
}

// Escape in the target box and every key elsewhere (except Enter in the grid) reach the base
// handler.
bool Tt_store_yd::FormKeyDown(QKeyEvent* e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    QWidget* f = focusWidget();
    if (f == remarkBox && e->key() != Qt::Key_Escape) {
        // 调入仓库 is only picked.
        if (enter) {
            // An empty target opens its picker. A filled one moves on, so Enter never leaves the
            // box blank without offering the list.
            if (remarkBox->text().isEmpty())
                Guarded(this, [this] { pickTarget(); });
            else
                handlerBox->setFocus();
            return true;
        }
        // Keys that carry text are swallowed, so typing cannot change the target. Backspace and
        // text-less keys still reach the base.
        if (e->key() != Qt::Key_Backspace && !e->text().isEmpty())
            return true;
    }
    // Enter on a grid row opens that line for editing and is not passed on.
    if (f == linesGrid && enter) {
        Guarded(this, [this] { editLine(); });
        return true;
    }
    return StockEntryScreen::FormKeyDown(e);
}

}  // namespace syt::ui
