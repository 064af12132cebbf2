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
    m_btn8 = named(new QPushButton(QStringLiteral("..."), box), "btn8");
    m_btn8->setToolTip(QStringLiteral("选择策略"));
    m_btn8->setAutoDefault(false);
    m_btn8->setFocusPolicy(Qt::NoFocus);
    FormRows rows(box);
    m_cxtxtdt1 = rows.add<QLineEdit>(QStringLiteral("商品ID"), "cxtxtdt1");
    m_cxtxtdt1->setReadOnly(true);
    m_cxtxtdt3 = rows.add<QLineEdit>(QStringLiteral("商品信息"), "cxtxtdt3");
    m_cxtxtdt3->setReadOnly(true);
    m_cbb2 = rows.add<QLineEdit>(QStringLiteral("价格策略"), "cbb2", Required, m_btn8);
    m_cbb2->setReadOnly(true);  // a strategy comes from the picker only
    m_cxclcdt1 = rows.add(QStringLiteral("策略价格"), new NumberBox(box, "cxclcdt1"));
    m_cxclcdt1->setText(QStringLiteral("0"));
    m_cxtxtdt2 = rows.add<QLineEdit>(QStringLiteral("策略摘要"), "cxtxtdt2");
    m_cxtxtdt4 = named(new QLineEdit(box), "cxtxtdt4");
    m_cxtxtdt4->setVisible(false);
    rows.addWide(m_cxtxtdt4);
    rows.stretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box, 1);
    layout->addLayout(ButtonBar(this, {{"btn5", QStringLiteral("保存"), &m_btn5, [this] { btn5Click(); }},
                                       {"btn6", QStringLiteral("退出(Esc)"), nullptr, CloseScreen(this)}}));
    OnClick(m_btn8, [this] { btn8Click(); });
}

void Tt_goods_price_wh::FormShow()
{
    setWindowTitle(m_mode == GoodsPriceEditMode::Add ? QStringLiteral("新增") : QStringLiteral("修改"));
    m_cxtxtdt1->setText(QString::number(m_goodsid));
    m_cxtxtdt3->setText(m_description);
    if (m_mode == GoodsPriceEditMode::Add) {
        m_cbb2->setFocus();
        return;
    }
    m_btn8->setVisible(false);
    m_cbb2->setEnabled(false);
    if (const std::optional<GoodsPrice> p = LoadGoodsPrice(Db::main(), m_priceId)) {
        m_cbb2->setText(p->jgcl);
        m_cxclcdt1->setText(FloatToStr(p->price));
        m_cxtxtdt2->setText(p->bz);
        m_cxtxtdt4->setText(QString::number(p->jgclid));
    }
    m_cxclcdt1->setFocus();
}

void Tt_goods_price_wh::btn8Click()
{
    if (const std::optional<PriceStrategyChoice> c = PickPriceStrategy(PriceStrategyPickerMode::GoodsPrice, this)) {
        m_cbb2->setText(c->jgcl);
        m_cxtxtdt4->setText(QString::number(c->jgclid));
        m_cxclcdt1->setFocus();
    }
}

void Tt_goods_price_wh::btn5Click()
{
    const PriceEdit r = m_mode == GoodsPriceEditMode::Add
                            ? AddGoodsPrice(Db::main(), m_goodsid, m_cxtxtdt4->text().toInt(), m_cbb2->text(),
                                            m_cxclcdt1->text(), m_cxtxtdt2->text())
                            : ModifyGoodsPrice(Db::main(), m_priceId, m_cbb2->text(), m_cxclcdt1->text(),
                                               m_cxtxtdt2->text());
    if (r.ok())
        ++m_saved;
    ShowMessage(r.message, this);
    if (r.status == PriceEdit::BadPrice) {
        m_cxclcdt1->setFocus();
        m_cxclcdt1->selectAll();
    }
}

bool Tt_goods_price_wh::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    QWidget* f = focusWidget();
    if (f == m_cbb2) {
        if (m_cbb2->text().trimmed().isEmpty()) {
            if (m_mode == GoodsPriceEditMode::Add)
                Guarded(this, [this] { btn8Click(); });
        } else {
            m_cxclcdt1->setFocus();
        }
        return true;
    }
    if (f == m_cxclcdt1) {
        m_cxtxtdt2->setFocus();
        return true;
    }
    if (f == m_cxtxtdt2) {
        m_btn5->setFocus();
        return true;
    }
    return false;
}

}  // namespace syt::ui
