#include "ui/documents/f_xg.h"

#include "core/data/db.h"
#include "core/masterdata/codetree.h"
#include "core/util/numbers.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"
#include "ui/kit/numberbox.h"
#include "ui/masterdata/f_flwh.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace syt::ui {

using namespace documents;
using namespace posting;

namespace {

QComboBox* combo(QWidget* parent, const char* name, const QStringList& items = {})
{
    auto* c = named(new QComboBox(parent), name);
    c->setEditable(true);
    c->addItems(items);
    c->setCurrentIndex(-1);
    return c;
}

QCheckBox* shownFlag(QWidget* parent, const char* name, const QString& text)
{
    auto* c = named(new QCheckBox(text, parent), name);
    c->setEnabled(false);
    return c;
}

bool isEnter(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

}  // namespace

Tt_xg::Tt_xg(LineEditorMode mode, qint64 rowId, std::function<void()> onSaved, QWidget* parent, const QString& posStrategy)
    : Tt_base_1(parent), m_mode(mode), m_rules(RulesOf(mode)), m_rowId(rowId), m_onSaved(std::move(onSaved)),
      m_posStrategy(posStrategy)
{
    setWindowTitle(QStringLiteral("修改明细"));
    auto* root = new QVBoxLayout(this);
    m_pages = named(new QTabWidget(this), "rzpgcntrl1");
    root->addWidget(m_pages, 1);

    // 基本信息
    auto* basic = new QWidget(m_pages);
    auto* basicLayout = new QGridLayout(basic);
    auto* base = named(new QGroupBox(QStringLiteral("基础项目"), basic), "grp1");
    FormRows baseRows(base);
    m_cbb5 = baseRows.add(QStringLiteral("品牌/品名"), combo(base, "cbb5"));
    m_cbb1 = baseRows.add(QStringLiteral("规格型号"), combo(base, "cbb1"));
    m_cbb6 = baseRows.add(QStringLiteral("单位"), combo(base, "cbb6", {QStringLiteral("箱"), QStringLiteral("件"), QStringLiteral("片")}));
    m_cxtxtdt2 = baseRows.add(QStringLiteral("厂家/产地"), box(base, "cxtxtdt2", false));
    m_cbb4 = baseRows.add(QStringLiteral("色号"), combo(base, "cbb4"));
    m_cbb2 = baseRows.add(QStringLiteral("分类"), combo(base, "cbb2"));
    m_cbb3 = baseRows.add(QStringLiteral("等级"), combo(base, "cbb3"));
    m_cxtxtdt6 = baseRows.add(QStringLiteral("条码"), box(base, "cxtxtdt6", true));
    m_cxtxtdt7 = baseRows.add(QStringLiteral("自编码"), box(base, "cxtxtdt7", false));
    m_cbb7 = baseRows.add(QStringLiteral("换算单位"),
                          combo(base, "cbb7", {QStringLiteral("箱"), QStringLiteral("件"), QStringLiteral("片"), QString()}));
    m_cxclcdt8 = baseRows.add(QStringLiteral("换算数量"), box(base, "cxclcdt8", false));
    baseRows.stretch();
    basicLayout->addWidget(base, 0, 0, 3, 1);

    auto* limits = named(new QGroupBox(QStringLiteral("库存量控制"), basic), "grp2");
    FormRows limitRows(limits);
    m_cxclcdt4 = limitRows.add(QStringLiteral("库存上限"), box(limits, "cxclcdt4", true));
    m_cxclcdt5 = limitRows.add(QStringLiteral("库存下限"), box(limits, "cxclcdt5", true));
    basicLayout->addWidget(limits, 0, 1);

    auto* other = named(new QGroupBox(QStringLiteral("其它项目"), basic), "grp3");
    auto* otherLayout = new QGridLayout(other);
    m_cxchckbx1 = shownFlag(other, "cxchckbx1", QStringLiteral("禁入"));
    m_cxchckbx2 = shownFlag(other, "cxchckbx2", QStringLiteral("禁销"));
    m_cxchckbx3 = shownFlag(other, "cxchckbx3", QStringLiteral("负库存销售"));
    m_cxchckbx3->hide();
    otherLayout->addWidget(m_cxchckbx1, 0, 0);
    otherLayout->addWidget(m_cxchckbx2, 0, 1);
    otherLayout->addWidget(new QLabel(QStringLiteral("货架编号"), other), 1, 0);
    m_cxtxtdt11 = box(other, "cxtxtdt11", true);
    otherLayout->addWidget(m_cxtxtdt11, 1, 1);
    basicLayout->addWidget(other, 1, 1);

    auto* prices = named(new QGroupBox(QStringLiteral("参考价格与基础价格策略设置"), basic), "grp4");
    FormRows priceRows(prices);
    m_cxclcdt10 = priceRows.add(QStringLiteral("参考进价"), box(prices, "cxclcdt10", false));
    m_cxclcdt11 = priceRows.add(QStringLiteral("参考售价"), box(prices, "cxclcdt11", false));
    m_cxclcdt1 = priceRows.add(QStringLiteral("零售价格"), box(prices, "cxclcdt1", true));
    m_cxclcdt2 = priceRows.add(QStringLiteral("会员价格"), box(prices, "cxclcdt2", true));
    m_cxclcdt3 = priceRows.add(QStringLiteral("提成奖金"), box(prices, "cxclcdt3", true));
    m_btn3 = named(new QToolButton(prices), "btn3");
    m_btn3->setText(QStringLiteral("..."));
    m_btn3->setToolTip(QStringLiteral("颜色查询"));
    m_cxtxtdt10 = priceRows.add(QStringLiteral("存放仓库"), box(prices, "cxtxtdt10", true), Optional, m_btn3);
    basicLayout->addWidget(prices, 2, 1);

    auto* edit = named(new QGroupBox(QStringLiteral("修改(可调整修改项目)"), basic), "grp5");
    auto* editLayout = new QHBoxLayout(edit);
    editLayout->addWidget(new QLabel(QStringLiteral("代号"), edit));
    m_cxtxtdt9 = box(edit, "cxtxtdt9", true);
    editLayout->addWidget(m_cxtxtdt9);
    editLayout->addWidget(new QLabel(QStringLiteral("单价"), edit));
    m_cxclcdt6 = new NumberBox(edit, "cxclcdt6");
    editLayout->addWidget(m_cxclcdt6);
    editLayout->addWidget(new QLabel(QStringLiteral("数量"), edit));
    m_cxclcdt7 = new NumberBox(edit, "cxclcdt7");
    editLayout->addWidget(m_cxclcdt7);
    m_cxlbl32 = named(new QLabel(m_rules.discount ? QStringLiteral("折扣") : QStringLiteral("备注"), edit), "cxlbl32");
    editLayout->addWidget(m_cxlbl32);
    // At the till the box is the line's whole-number discount, elsewhere its remark.
    m_cxtxtdt3 = m_rules.discount ? new NumberBox(edit, "cxtxtdt3", NumberRule::Whole()) : box(edit, "cxtxtdt3", false);
    editLayout->addWidget(m_cxtxtdt3, 1);
    basicLayout->addWidget(edit, 3, 0, 1, 2);
    m_pages->addTab(basic, QStringLiteral("基本信息"));

    // 积分与图片
    auto* points = new QWidget(m_pages);
    auto* pointsLayout = new QVBoxLayout(points);
    m_cxchckbx4 = shownFlag(points, "cxchckbx4", QStringLiteral("启用积分"));
    pointsLayout->addWidget(m_cxchckbx4);
    auto* rate = new QHBoxLayout;
    rate->addWidget(new QLabel(QStringLiteral("单品积分比例:每销售一个单位商品积"), points));
    m_cxtxtdt12 = box(points, "cxtxtdt12", true);
    rate->addWidget(m_cxtxtdt12);
    rate->addWidget(new QLabel(QStringLiteral("分"), points));
    rate->addStretch();
    pointsLayout->addLayout(rate);
    auto* photo = named(new QGroupBox(QStringLiteral("照片预览"), points), "grp6");
    auto* photoLayout = new QVBoxLayout(photo);
    m_image1 = named(new QLabel(photo), "Image1");
    m_image1->setAlignment(Qt::AlignCenter);
    m_image1->setMinimumSize(240, 180);
    photoLayout->addWidget(m_image1);
    pointsLayout->addWidget(photo, 1);
    m_pages->addTab(points, QStringLiteral("积分与图片"));

    m_chk1 = named(new QCheckBox(QStringLiteral("换算"), this), "chk1");
    m_chk1->hide();
    root->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("保存"), &m_btn1, [this] { btn1Click(); }},
                                     {"btn2", QStringLiteral("退出(Esc)"), &m_btn2, CloseScreen(this)}}));
    OnClick(m_btn3, [this] { btn3Click(); });

}

QLineEdit* Tt_xg::box(QWidget* parent, const char* name, bool readOnly)
{
    auto* b = named(new QLineEdit(parent), name);
    b->setReadOnly(readOnly);
    return b;
}

void Tt_xg::FormShow()
{
    m_cxclcdt6->selectAll();
    m_cxclcdt6->setFocus();
    for (QLineEdit* n : {m_cxclcdt4, m_cxclcdt5, m_cxclcdt10, m_cxclcdt11, m_cxclcdt1, m_cxclcdt2, m_cxclcdt3, m_cxclcdt6,
                         m_cxclcdt7, m_cxclcdt8})
        n->setText(QStringLiteral("0"));
    Guarded(this, [this] {
        if (const std::optional<LineEditView> v = LoadLineEdit(Db::main(), m_mode, m_rowId))
            fill(*v);
    });
    m_cxclcdt6->selectAll();
}

void Tt_xg::fill(const LineEditView& v)
{
    m_cbb5->setEditText(v.company);
    m_cbb1->setEditText(v.cc);
    m_cbb6->setEditText(v.unit);
    m_cxtxtdt2->setText(v.spec);
    m_cbb4->setEditText(v.jj);
    m_cbb2->setEditText(v.goodsClass);
    m_cbb3->setEditText(v.color);
    m_cxtxtdt6->setText(v.tm);
    m_cxtxtdt7->setText(v.zbtm);
    m_cbb7->setEditText(v.hsdw);
    m_cxclcdt8->setText(FloatToStr(v.hssl));
    m_cxclcdt4->setText(Fmt2(v.kcsx));
    m_cxclcdt5->setText(Fmt2(v.kcxx));
    m_cxchckbx1->setChecked(v.spjr);
    m_cxchckbx2->setChecked(v.spjx);
    m_cxchckbx3->setChecked(v.fkc);
    m_cxtxtdt11->setText(v.gtbh);
    if (!m_rules.discount)
        m_cxclcdt10->setText(Fmt2(v.ckjj));
    m_cxclcdt11->setText(Fmt2(v.cksj));
    m_cxclcdt1->setText(Fmt2(v.retailPrice));
    m_cxclcdt2->setText(Fmt2(v.memberPrice));
    m_cxclcdt3->setText(Fmt2(v.jjtc));
    m_cxtxtdt10->setText(v.store);
    m_cxtxtdt9->setText(QString::number(v.goodsid));
    m_cxclcdt6->setText(Fmt2(v.price));
    m_cxclcdt7->setText(Fmt2(v.total));
    m_cxtxtdt3->setText(m_rules.discount ? QString::number(v.dpzk) : v.remark);
    m_chk1->setChecked(v.converted);
    m_cxchckbx4->setChecked(v.dpjfqy);
    m_cxtxtdt12->setText(QString::number(qint64(v.dpjf)));
    m_image1->clear();
    QImage picture;
    if (!v.photo.isEmpty() && picture.loadFromData(v.photo))
        m_image1->setPixmap(QPixmap::fromImage(picture).scaled(m_image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void Tt_xg::btn1Click()
{
    LineEditInput in;
    in.company = m_cbb5->currentText();
    in.cc = m_cbb1->currentText();
    in.unit = m_cbb6->currentText();
    in.spec = m_cxtxtdt2->text();
    in.jj = m_cbb4->currentText();
    in.color = m_cbb3->currentText();
    in.store = m_cxtxtdt10->text();
    in.price = m_cxclcdt6->text();
    in.quantity = m_cxclcdt7->text();
    in.remark = m_cxtxtdt3->text();
    try {
        if (!SaveLineEdit(Db::main(), m_mode, m_rowId, in))
            return;
    } catch (const std::exception& e) {
        ShowError(e, this);
        return;
    }
    ShowMessage(QStringLiteral("修改成功！"), this);
    if (m_onSaved)
        m_onSaved();
    m_btn2->setFocus();
}

void Tt_xg::btn3Click()
{
    if (const std::optional<QString> store = PickCategory(CategoryEditorMode::LineStore, this)) {
        m_cxtxtdt10->setText(*store);
        m_cxtxtdt10->setFocus();
    }
}

void Tt_xg::cxtxtdt3Exit()
{
    if (!m_rules.discount || m_cxtxtdt9->text().isEmpty())
        return;
    const std::optional<double> sp = StrategyPrice(Db::main(), m_cxtxtdt9->text().toInt(), m_posStrategy);
    QString discount = m_cxtxtdt3->text();
    const bool wasEmpty = discount.trimmed().isEmpty();
    const std::optional<QString> price = PriceFromDiscount(sp, discount, m_chk1->isChecked(), StrToFloatDef(m_cxclcdt8->text(), 0));
    if (!price)
        return;
    m_cxtxtdt3->setText(discount);
    if (wasEmpty)
        m_cxtxtdt3->selectAll();
    m_cxclcdt6->setText(*price);
}

void Tt_xg::cxclcdt6Exit()
{
    if (!m_rules.discount || m_cxtxtdt9->text().isEmpty())
        return;
    const std::optional<double> sp = StrategyPrice(Db::main(), m_cxtxtdt9->text().toInt(), m_posStrategy);
    QString price = m_cxclcdt6->text();
    const bool wasEmpty = price.trimmed().isEmpty();
    m_cxtxtdt3->setText(DiscountFromPrice(sp, price, m_chk1->isChecked(), StrToFloatDef(m_cxclcdt8->text(), 0)));
    m_cxclcdt6->setText(price);
    if (wasEmpty)
        m_cxclcdt6->selectAll();
}

bool Tt_xg::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (!isEnter(e))
        return false;
    QWidget* f = focusWidget();
    if (f == m_cxclcdt6) {
        m_cxclcdt7->selectAll();
        m_cxclcdt7->setFocus();
        return true;
    }
    if (f == m_cxclcdt7 || f == m_cxtxtdt3) {
        m_btn1->setFocus();
        return true;
    }
    return false;
}

bool Tt_xg::eventFilter(QObject* watched, QEvent* event)
{
    // The base previews every event of the application while the screen is shown.
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_cxtxtdt3)
            Guarded(this, [this] { cxtxtdt3Exit(); });
        else if (watched == m_cxclcdt6)
            Guarded(this, [this] { cxclcdt6Exit(); });
    }
    return Tt_base_1::eventFilter(watched, event);
}

}  // namespace syt::ui
