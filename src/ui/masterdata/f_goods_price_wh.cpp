/*
 * Edits one price row of a goods in a modal form. Add mode takes a strategy only through the
 * strategy picker, keeping its name in the read-only strategy box and its id in a hidden box.
 * Modify mode loads the row named by the price id and leaves only price and remark editable.
 * Saving goes to AddGoodsPrice or ModifyGoodsPrice, whose status decides whether the save counter
 * rises and where focus goes. Enter moves through strategy, price, remark and the save button.
 */
#include "ui/masterdata/f_goods_price_wh.h"

#include "core/data/db.h"
#include "core/masterdata/pricestrategy.h"
#include "core/util/numbers.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"
#include "ui/kit/numberbox.h"
#include "ui/kit/widgetutil.h"
#include "ui/masterdata/f_price_cl.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace syt::ui {

Tt_goods_price_wh::Tt_goods_price_wh(GoodsPriceEditMode mode, int goodsid, const QString& description, int priceId,
                                     QWidget* parent)
    : Tt_base_1(parent), m_mode(mode), m_goodsid(goodsid), m_description(description), m_priceId(priceId)
{
    setObjectName(QStringLiteral("t_goods_price_wh"));
    resize(420, 260);

    auto* box = named(new QGroupBox(QStringLiteral("价格信息"), this), "grp1");
    m_strategyButton = named(new QPushButton(QStringLiteral("..."), box), "btn8");
    m_strategyButton->setToolTip(QStringLiteral("选择策略"));
    // The button is neither a default button nor focusable, so Enter in the form never presses it;
    // the picker is reached by a click or by Enter in an empty strategy box.
    m_strategyButton->setAutoDefault(false);
    m_strategyButton->setFocusPolicy(Qt::NoFocus);
    FormRows rows(box);
    m_goodsidBox = rows.add<QLineEdit>(QStringLiteral("商品ID"), "cxtxtdt1");
    m_goodsidBox->setReadOnly(true);
    m_goods = rows.add<QLineEdit>(QStringLiteral("商品信息"), "cxtxtdt3");
    m_goods->setReadOnly(true);
    m_strategy = rows.add<QLineEdit>(QStringLiteral("价格策略"), "cbb2", Required, m_strategyButton);
    m_strategy->setReadOnly(true);  // a strategy comes from the picker only
    m_price = rows.add(QStringLiteral("策略价格"), new NumberBox(box, "cxclcdt1"));
    m_price->setText(QStringLiteral("0"));
    m_remark = rows.add<QLineEdit>(QStringLiteral("策略摘要"), "cxtxtdt2");
    // Holds the id of the picked strategy; Add reads it back with toInt, so an empty box gives 0.
    m_strategyId = named(new QLineEdit(box), "cxtxtdt4");
    m_strategyId->setVisible(false);
    rows.addWide(m_strategyId);
    rows.stretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box, 1);
    layout->addLayout(ButtonBar(this, {{"btn5", QStringLiteral("保存"), &m_save, [this] { save(); }},
                                       {"btn6", QStringLiteral("退出(Esc)"), nullptr, CloseScreen(this)}}));
    OnClick(m_strategyButton, [this] { pickStrategy(); });
}

void Tt_goods_price_wh::FormShow()
{
    setWindowTitle(m_mode == GoodsPriceEditMode::Add ? QStringLiteral("新增") : QStringLiteral("修改"));
    m_goodsidBox->setText(QString::number(m_goodsid));
    m_goods->setText(m_description);
    if (m_mode == GoodsPriceEditMode::Add) {
        m_strategy->setFocus();
        return;
    }
    // In Modify the row's strategy cannot change: the picker button is hidden and the box
    // disabled, leaving price and remark.
    m_strategyButton->setVisible(false);
    m_strategy->setEnabled(false);
    // If the price row is not found, the boxes keep their defaults, with the price at "0".
    if (const std::optional<GoodsPrice> p = LoadGoodsPrice(Db::main(), m_priceId)) {
        m_strategy->setText(p->jgcl);
        m_price->setText(FloatToStr(p->price));
        m_remark->setText(p->bz);
        m_strategyId->setText(QString::number(p->jgclid));
    }
    m_price->setFocus();
}

void Tt_goods_price_wh::pickStrategy()
{
    // When the picker returns no choice nothing changes, so an earlier strategy stays.
    if (const std::optional<PriceStrategyChoice> c = PickPriceStrategy(PriceStrategyPickerMode::GoodsPrice, this)) {
        m_strategy->setText(c->jgcl);
        m_strategyId->setText(QString::number(c->jgclid));
        m_price->setFocus();
    }
}

void Tt_goods_price_wh::save()
{
    // Add passes the goods id and strategy id; Modify passes only the price row id, so the hidden
    // strategy id plays no part there. The price goes as text and is checked by the called
    // function, which reports a bad one as BadPrice.
    const PriceEdit r = m_mode == GoodsPriceEditMode::Add
                            ? AddGoodsPrice(Db::main(), m_goodsid, m_strategyId->text().toInt(), m_strategy->text(),
                                            m_price->text(), m_remark->text())
                            : ModifyGoodsPrice(Db::main(), m_priceId, m_strategy->text(), m_price->text(),
                                               m_remark->text());
    if (r.ok())
        ++m_saved;
    ShowMessage(r.message, this);
    // On a rejected price the whole text is selected, so the next typing replaces it.
    if (r.status == PriceEdit::BadPrice) {
        m_price->setFocus();
        m_price->selectAll();
    }
}

bool Tt_goods_price_wh::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    QWidget* f = focusWidget();
    if (f == m_strategy) {
        // Enter in an empty strategy box opens the picker in Add mode only; in either mode the key
        // is consumed here.
        if (m_strategy->text().trimmed().isEmpty()) {
            if (m_mode == GoodsPriceEditMode::Add)
                Guarded(this, [this] { pickStrategy(); });
        } else {
            m_price->setFocus();
        }
        return true;
    }
    if (f == m_price) {
        m_remark->setFocus();
        return true;
    }
    if (f == m_remark) {
        m_save->setFocus();
        return true;
    }
    return false;
}

}  // namespace syt::ui
