/*
 * Adds the price strategy row shared by the sales delivery and sales return screens, and builds
 * the delivery on it. SalesScreen puts a combo box and a picker button into the warehouse fields.
 * It fills the box from config on show and from the strategy list on each press, and it blocks
 * typing, so the text comes from the picker or the list. Tt_sale_ck requires a strategy before
 * opening the stock picker. It keeps the picked row's warehouse and writes it into each new line
 * in completeLine.
 */
#include "ui/documents/f_sale_ck.h"

#include "core/data/db.h"
#include "core/data/inifile.h"
#include "core/masterdata/pricestrategy.h"
#include "ui/documents/document_configs.h"
#include "ui/kit/datebox.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/widgetutil.h"
#include "ui/masterdata/f_price_cl.h"
#include "ui/masterdata/f_store_fb.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace syt::ui {

SalesScreen::SalesScreen(DocumentConfig config, const char* strategyPicker, int pickerMode, QWidget* parent)
    : DocumentScreen(std::move(config), parent), m_pickerMode(pickerMode)
{
    strategyLabel = named(new QLabel(QStringLiteral("价格策略"), warehousePanel), "cxlbl13");
    strategyBox = named(new QComboBox(warehousePanel), "cbb2");
    strategyBox->setEditable(true);
    // The picker button's object name comes from the subclass, because the delivery and the return
    // use different names for it.
    strategyButton = named(new QToolButton(warehousePanel), strategyPicker);
    strategyButton->setText(QStringLiteral("..."));
    strategyButton->setToolTip(QStringLiteral("鼠标单击选择价格策略"));
    strategyButton->setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(strategyBox, 1);
    row->addWidget(strategyButton);
    // The strategy row goes into row 2 of the warehouse grid, with the label in column 0 and the
    // box and button together in column 1.
    warehouseFields->addWidget(strategyLabel, 2, 0);
    warehouseFields->addLayout(row, 2, 1);
    OnClick(strategyButton, [this] { pickStrategy(); });
    // The sales screens have no import; the base's hidden button keeps no name of theirs.
    importButton->setObjectName(QString());
    // Their footer: the quantity, the count, a sum under no column, the total (still item 3).
    linesGrid->setFooterItems({
        {FooterItem::Sum, QStringLiteral("total"), QStringLiteral("0.00"), QStringLiteral("total")},
        {FooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("goodsid")},
        {FooterItem::Sum, QString(), QStringLiteral("0.00"), QString()},
        {FooterItem::Sum, QStringLiteral("amount"), QStringLiteral("0.00"), QStringLiteral("amount")},
    });
}

void SalesScreen::FormShow()
{
    DocumentScreen::FormShow();
    // The remembered strategy is loaded only when the config file exists. Otherwise the box stays
    // empty, and the delivery's findGoods will ask for a strategy.
    if (Config().exists())
        strategyBox->setEditText(RememberedStrategy(Db::main(), m_pickerMode));
}

QString SalesScreen::strategy() const
{
    return strategyBox->currentText().trimmed();
}

void SalesScreen::pickStrategy()
{
    // A cancelled picker leaves both the box text and the focus unchanged.
    if (const std::optional<PriceStrategyChoice> s = PickPriceStrategy(PriceStrategyPickerMode(m_pickerMode), this)) {
        strategyBox->setEditText(s->jgcl);
        focusCode();
    }
}

void SalesScreen::refillStrategies()
{
    // The current text is saved before clear() and restored after the refill. Dropping the list
    // therefore keeps the chosen strategy even when it is missing from the list.
    const QString current = strategyBox->currentText();
    strategyBox->clear();
    const ListSql list = PriceStrategyList();
    Query q(Db::main(), list.sql);
    q.exec();
    // The list is rebuilt from the jgcl column of every row the strategy query returns.
    while (q.next())
        strategyBox->addItem(q.str(QStringLiteral("jgcl")));
    strategyBox->setEditText(current);
}

bool SalesScreen::FormKeyDown(QKeyEvent* e)
{
    QWidget* f = focusWidget();
    // The combo's line edit is checked too, because an editable combo box usually holds focus in
    // its line edit.
    if (f && (f == strategyBox || f == strategyBox->lineEdit())) {
        // Filled by its picker or its list: Enter opens the picker when empty, else moves
        // on; typing is refused but Backspace.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (strategyBox->currentText().isEmpty())
                Guarded(this, [this] { pickStrategy(); });
            else
                focusCode();
            return true;
        }
        // Any key that produces text, except Backspace, is swallowed here. Keys without text, such
        // as arrows and Tab, still reach the base handler.
        if (e->key() != Qt::Key_Backspace && !e->text().isEmpty())
            return true;
    }
    return DocumentScreen::FormKeyDown(e);
}

bool SalesScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The box is refilled on every mouse press on it, before the dropdown opens. The event is not
    // consumed and still goes on to the base filter.
    if (watched == strategyBox && event->type() == QEvent::MouseButtonPress)
        Guarded(this, [this] { refillStrategies(); });
    return DocumentScreen::eventFilter(watched, event);
}

Tt_sale_ck::Tt_sale_ck(QWidget* parent)
    : SalesScreen(SaleCkConfig(), "btn12", int(PriceStrategyPickerMode::SaleCk), parent)
{
    strategyButton->setToolTip(QStringLiteral("鼠标单击选择一种价格策略"));
    // The delivery's own control names: 审核出库 btn15, history btn16 and btn17, 订单出库
    // btn18, 报表设计 btn14 (btn12 is the strategy's picker).
    postButton->setObjectName(QStringLiteral("btn15"));
    upperHistoryButton->setObjectName(QStringLiteral("btn16"));
    lowerHistoryButton->setObjectName(QStringLiteral("btn17"));
    orderButton->setObjectName(QStringLiteral("btn18"));
    designButton->setObjectName(QStringLiteral("btn14"));
}

void Tt_sale_ck::findGoods()
{
    // An empty or whitespace-only strategy stops the lookup, since the stock picker prices goods
    // by it.
    if (strategy().isEmpty()) {
        ShowMessage(QStringLiteral("请选择销售出库的价格策略"), this);
        strategyBox->setFocus();
        return;
    }
    StockPickerInput in;
    in.searchIndex = searchModes->currentIndex();
    in.code = codeBox->text();
    in.strategy = strategy();
    if (const std::optional<StockChoice> c = PickFromStock(StoreStockMode::SaleCk, in, this)) {
        m_pickedStore = c->store;
        // When the stock row gives no quantity, the quantity already typed is kept.
        pickGoods(c->goodsid, c->progress, c->quantity.isEmpty() ? quantityBox->text() : c->quantity, c->price);
    }
}

void Tt_sale_ck::completeLine(posting::NewWorkLine& line)
{
    line.store = m_pickedStore;
    line.copySize = false;
    line.goodsRemark = true;
}

QWidget* Tt_sale_ck::focusAfterEnter(QWidget* from)
{
    // Enter in the settled box or the date goes to the account box, and Enter in the discount box
    // goes to the code box. Every other field follows the base order.
    if (from == settledBox || from == dateBox)
        return accountBox;
    if (from == discountBox)
        return codeBox;
    return DocumentScreen::focusAfterEnter(from);
}

}  // namespace syt::ui
