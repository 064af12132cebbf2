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
    cxlbl13 = named(new QLabel(QStringLiteral("价格策略"), pnl3), "cxlbl13");
    cbb2 = named(new QComboBox(pnl3), "cbb2");
    cbb2->setEditable(true);
    strategyButton = named(new QToolButton(pnl3), strategyPicker);
    strategyButton->setText(QStringLiteral("..."));
    strategyButton->setToolTip(QStringLiteral("鼠标单击选择价格策略"));
    strategyButton->setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(cbb2, 1);
    row->addWidget(strategyButton);
    warehouseFields->addWidget(cxlbl13, 2, 0);
    warehouseFields->addLayout(row, 2, 1);
    OnClick(strategyButton, [this] { strategyPickerClick(); });
    // The sales screens have no import; the base's hidden button keeps no name of theirs.
    btn18->setObjectName(QString());
    // Their footer: the quantity, the count, a sum under no column, the total (still item 3).
    cxgrd1->setFooterItems({
        {FooterItem::Sum, QStringLiteral("total"), QStringLiteral("0.00"), QStringLiteral("total")},
        {FooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("goodsid")},
        {FooterItem::Sum, QString(), QStringLiteral("0.00"), QString()},
        {FooterItem::Sum, QStringLiteral("amount"), QStringLiteral("0.00"), QStringLiteral("amount")},
    });
}

void SalesScreen::FormShow()
{
    DocumentScreen::FormShow();
    if (Config().exists())
        cbb2->setEditText(RememberedStrategy(Db::main(), m_pickerMode));
}

QString SalesScreen::strategy() const
{
    return cbb2->currentText().trimmed();
}

void SalesScreen::strategyPickerClick()
{
    if (const std::optional<PriceStrategyChoice> s = PickPriceStrategy(PriceStrategyPickerMode(m_pickerMode), this)) {
        cbb2->setEditText(s->jgcl);
        cxtxtdt4->setFocus();
    }
}

void SalesScreen::cbb2DropDown()
{
    const QString current = cbb2->currentText();
    cbb2->clear();
    const ListSql list = PriceStrategyList();
    Query q(Db::main(), list.sql);
    q.exec();
    while (q.next())
        cbb2->addItem(q.str(QStringLiteral("jgcl")));
    cbb2->setEditText(current);
}

bool SalesScreen::FormKeyDown(QKeyEvent* e)
{
    QWidget* f = focusWidget();
    if (f && (f == cbb2 || f == cbb2->lineEdit())) {
        // Filled by its picker or its list: Enter opens the picker when empty, else moves
        // on; typing is refused but Backspace.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (cbb2->currentText().isEmpty())
                Guarded(this, [this] { strategyPickerClick(); });
            else
                cxtxtdt4->setFocus();
            return true;
        }
        if (e->key() != Qt::Key_Backspace && !e->text().isEmpty())
            return true;
    }
    return DocumentScreen::FormKeyDown(e);
}

bool SalesScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cbb2 && event->type() == QEvent::MouseButtonPress)
        Guarded(this, [this] { cbb2DropDown(); });
    return DocumentScreen::eventFilter(watched, event);
}

Tt_sale_ck::Tt_sale_ck(QWidget* parent)
    : SalesScreen(SaleCkConfig(), "btn12", int(PriceStrategyPickerMode::SaleCk), parent)
{
    strategyButton->setToolTip(QStringLiteral("鼠标单击选择一种价格策略"));
    lbl3 = named(new QLabel(pnl6), "lbl3");
    lbl3->hide();
    // The delivery's own control names: 审核出库 btn15, history btn16 and btn17, 订单出库
    // btn18, 报表设计 btn14 (btn12 is the strategy's picker).
    btn8->setObjectName(QStringLiteral("btn15"));
    btn14->setObjectName(QStringLiteral("btn16"));
    btn15->setObjectName(QStringLiteral("btn17"));
    btn16->setObjectName(QStringLiteral("btn18"));
    btn12->setObjectName(QStringLiteral("btn14"));
}

void Tt_sale_ck::findGoods()
{
    if (strategy().isEmpty()) {
        ShowMessage(QStringLiteral("请选择销售出库的价格策略"), this);
        cbb2->setFocus();
        return;
    }
    StockPickerInput in;
    in.searchIndex = cbb3->currentIndex();
    in.code = cxtxtdt4->text();
    in.strategy = strategy();
    if (const std::optional<StockChoice> c = PickFromStock(StoreStockMode::SaleCk, in, this)) {
        lbl3->setText(c->store);
        pickGoods(c->goodsid, c->progress, c->quantityOne ? QStringLiteral("1") : cxclcdt1->text(), c->price);
    }
}

void Tt_sale_ck::completeLine(posting::NewWorkLine& line)
{
    line.store = lbl3->text();
    line.copySize = false;
    line.goodsRemark = true;
}

QWidget* Tt_sale_ck::focusAfterEnter(QWidget* from)
{
    if (from == cxclcdt3 || from == cxdtdt1)
        return cxtxtdt5;
    if (from == cxclcdt4)
        return cxtxtdt4;
    return DocumentScreen::focusAfterEnter(from);
}

}  // namespace syt::ui
