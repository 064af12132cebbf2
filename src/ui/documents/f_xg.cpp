/*
 * Builds and runs a modal editor for one row of a work table. FormShow puts "0" into the numeric
 * boxes, then loads the row through LoadLineEdit and fills every field. save reads back only the
 * goods texts, warehouse, price, quantity and remark into a LineEditInput and hands it to
 * SaveLineEdit, then runs the opener's callback. m_rules, fixed by the mode at construction,
 * decides whether the remark box is a whole-number discount. In that case, focus leaving the
 * discount or the price recomputes the other from the strategy price through eventFilter. The
 * Enter key walks from price to quantity to the save button.
 */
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

// The combo is editable and starts with no selected item, so its edit text stays empty until fill
// sets it. save reads currentText, so typed values are accepted.
QComboBox* combo(QWidget* parent, const char* name, const QStringList& items = {})
{
    auto* c = named(new QComboBox(parent), name);
    c->setEditable(true);
    c->addItems(items);
    c->setCurrentIndex(-1);
    return c;
}

// A disabled box only shows the flag; save never reads these boxes, so they are never written
// back.
QCheckBox* shownFlag(QWidget* parent, const char* name, const QString& text)
{
    auto* c = named(new QCheckBox(text, parent), name);
    c->setEnabled(false);
    return c;
}

// This matches both the main Return key and the keypad Enter.
bool isEnter(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

}  // namespace

// RulesOf(mode) is evaluated once, here, and the rules must be known before the edit group is
// built. They choose the remark label's text and whether the remark box is a NumberBox.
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
    m_company = baseRows.add(QStringLiteral("品牌/品名"), combo(base, "cbb5"));
    m_size = baseRows.add(QStringLiteral("规格型号"), combo(base, "cbb1"));
    m_unit = baseRows.add(QStringLiteral("单位"),
                          combo(base, "cbb6", {QStringLiteral("箱"), QStringLiteral("件"), QStringLiteral("片")}));
    m_maker = baseRows.add(QStringLiteral("厂家/产地"), box(base, "cxtxtdt2", false));
    m_colourNo = baseRows.add(QStringLiteral("色号"), combo(base, "cbb4"));
    m_goodsClass = baseRows.add(QStringLiteral("分类"), combo(base, "cbb2"));
    m_grade = baseRows.add(QStringLiteral("等级"), combo(base, "cbb3"));
    m_barcode = baseRows.add(QStringLiteral("条码"), box(base, "cxtxtdt6", true));
    m_ownCode = baseRows.add(QStringLiteral("自编码"), box(base, "cxtxtdt7", false));
    m_conversionUnit = baseRows.add(QStringLiteral("换算单位"),
                          combo(base, "cbb7", {QStringLiteral("箱"), QStringLiteral("件"), QStringLiteral("片"), QString()}));
    m_conversionQty = baseRows.add(QStringLiteral("换算数量"), box(base, "cxclcdt8", false));
    baseRows.stretch();
    basicLayout->addWidget(base, 0, 0, 3, 1);

    auto* limits = named(new QGroupBox(QStringLiteral("库存量控制"), basic), "grp2");
    FormRows limitRows(limits);
    m_upperLimit = limitRows.add(QStringLiteral("库存上限"), box(limits, "cxclcdt4", true));
    m_lowerLimit = limitRows.add(QStringLiteral("库存下限"), box(limits, "cxclcdt5", true));
    basicLayout->addWidget(limits, 0, 1);

    auto* other = named(new QGroupBox(QStringLiteral("其它项目"), basic), "grp3");
    auto* otherLayout = new QGridLayout(other);
    m_noPurchase = shownFlag(other, "cxchckbx1", QStringLiteral("禁入"));
    m_noSale = shownFlag(other, "cxchckbx2", QStringLiteral("禁销"));
    m_negativeStock = shownFlag(other, "cxchckbx3", QStringLiteral("负库存销售"));
    // The negative-stock flag is still filled from the row but is never displayed.
    m_negativeStock->hide();
    otherLayout->addWidget(m_noPurchase, 0, 0);
    otherLayout->addWidget(m_noSale, 0, 1);
    otherLayout->addWidget(new QLabel(QStringLiteral("货架编号"), other), 1, 0);
    m_shelf = box(other, "cxtxtdt11", true);
    otherLayout->addWidget(m_shelf, 1, 1);
    basicLayout->addWidget(other, 1, 1);

    auto* prices = named(new QGroupBox(QStringLiteral("参考价格与基础价格策略设置"), basic), "grp4");
    FormRows priceRows(prices);
    m_refPurchase = priceRows.add(QStringLiteral("参考进价"), box(prices, "cxclcdt10", false));
    m_refSale = priceRows.add(QStringLiteral("参考售价"), box(prices, "cxclcdt11", false));
    m_retailPrice = priceRows.add(QStringLiteral("零售价格"), box(prices, "cxclcdt1", true));
    m_memberPrice = priceRows.add(QStringLiteral("会员价格"), box(prices, "cxclcdt2", true));
    m_commission = priceRows.add(QStringLiteral("提成奖金"), box(prices, "cxclcdt3", true));
    m_storeButton = named(new QToolButton(prices), "btn3");
    m_storeButton->setText(QStringLiteral("..."));
    m_storeButton->setToolTip(QStringLiteral("颜色查询"));
    // The picker button sits beside the warehouse box. The box is read-only, so the picker is the
    // only way to change the warehouse by hand.
    m_store = priceRows.add(QStringLiteral("存放仓库"), box(prices, "cxtxtdt10", true), Optional, m_storeButton);
    basicLayout->addWidget(prices, 2, 1);

    auto* edit = named(new QGroupBox(QStringLiteral("修改(可调整修改项目)"), basic), "grp5");
    auto* editLayout = new QHBoxLayout(edit);
    editLayout->addWidget(new QLabel(QStringLiteral("代号"), edit));
    m_goodsid = box(edit, "cxtxtdt9", true);
    editLayout->addWidget(m_goodsid);
    editLayout->addWidget(new QLabel(QStringLiteral("单价"), edit));
    // Price and quantity are NumberBoxes created without a rule; only the discount version of the
    // remark box is given a whole-number rule.
    m_price = new NumberBox(edit, "cxclcdt6");
    editLayout->addWidget(m_price);
    editLayout->addWidget(new QLabel(QStringLiteral("数量"), edit));
    m_quantity = new NumberBox(edit, "cxclcdt7");
    editLayout->addWidget(m_quantity);
    m_remarkLabel = named(new QLabel(m_rules.discount ? QStringLiteral("折扣") : QStringLiteral("备注"), edit), "cxlbl32");
    editLayout->addWidget(m_remarkLabel);
    // At the till the box is the line's whole-number discount, elsewhere its remark.
    m_remark = m_rules.discount ? new NumberBox(edit, "cxtxtdt3", NumberRule::Whole()) : box(edit, "cxtxtdt3", false);
    editLayout->addWidget(m_remark, 1);
    basicLayout->addWidget(edit, 3, 0, 1, 2);
    m_pages->addTab(basic, QStringLiteral("基本信息"));

    // 积分与图片
    auto* points = new QWidget(m_pages);
    auto* pointsLayout = new QVBoxLayout(points);
    m_pointsOn = shownFlag(points, "cxchckbx4", QStringLiteral("启用积分"));
    pointsLayout->addWidget(m_pointsOn);
    auto* rate = new QHBoxLayout;
    rate->addWidget(new QLabel(QStringLiteral("单品积分比例:每销售一个单位商品积"), points));
    m_pointsRate = box(points, "cxtxtdt12", true);
    rate->addWidget(m_pointsRate);
    rate->addWidget(new QLabel(QStringLiteral("分"), points));
    rate->addStretch();
    pointsLayout->addLayout(rate);
    auto* photo = named(new QGroupBox(QStringLiteral("照片预览"), points), "grp6");
    auto* photoLayout = new QVBoxLayout(photo);
    m_photo = named(new QLabel(photo), "Image1");
    m_photo->setAlignment(Qt::AlignCenter);
    m_photo->setMinimumSize(240, 180);
    photoLayout->addWidget(m_photo);
    pointsLayout->addWidget(photo, 1);
    m_pages->addTab(points, QStringLiteral("积分与图片"));

    // This hidden box carries the row's converted flag into the price and discount conversions;
    // the user never sees it.
    m_converted = named(new QCheckBox(QStringLiteral("换算"), this), "chk1");
    m_converted->hide();
    // ButtonBar stores the created buttons in m_save and m_exit. FormKeyDown and save move focus
    // to them later.
    root->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("保存"), &m_save, [this] { save(); }},
                                     {"btn2", QStringLiteral("退出(Esc)"), &m_exit, CloseScreen(this)}}));
    OnClick(m_storeButton, [this] { pickStore(); });

}

// A read-only box only displays loaded data. Of these boxes, only m_store is read back by save,
// and it changes through the picker.
QLineEdit* Tt_xg::box(QWidget* parent, const char* name, bool readOnly)
{
    auto* b = named(new QLineEdit(parent), name);
    b->setReadOnly(readOnly);
    return b;
}

void Tt_xg::FormShow()
{
    // The price box is focused before the load, so it is ready for input even when no row is
    // found.
    m_price->selectAll();
    m_price->setFocus();
    // Every numeric box starts at "0". If LoadLineEdit finds no row, these zeros and the empty
    // texts stay in place.
    for (QLineEdit* n : {m_upperLimit, m_lowerLimit, m_refPurchase, m_refSale, m_retailPrice, m_memberPrice, m_commission,
                         m_price, m_quantity, m_conversionQty})
        n->setText(QStringLiteral("0"));
    Guarded(this, [this] {
        if (const std::optional<LineEditView> v = LoadLineEdit(Db::main(), m_mode, m_rowId))
            fill(*v);
    });
    // The selection is made again because fill's setText on the price box clears the earlier one.
    m_price->selectAll();
}

void Tt_xg::fill(const LineEditView& v)
{
    m_company->setEditText(v.company);
    m_size->setEditText(v.cc);
    m_unit->setEditText(v.unit);
    m_maker->setText(v.spec);
    m_colourNo->setEditText(v.jj);
    m_goodsClass->setEditText(v.goodsClass);
    m_grade->setEditText(v.color);
    m_barcode->setText(v.tm);
    m_ownCode->setText(v.zbtm);
    m_conversionUnit->setEditText(v.hsdw);
    m_conversionQty->setText(FloatToStr(v.hssl));
    m_upperLimit->setText(Fmt2(v.kcsx));
    m_lowerLimit->setText(Fmt2(v.kcxx));
    m_noPurchase->setChecked(v.spjr);
    m_noSale->setChecked(v.spjx);
    m_negativeStock->setChecked(v.fkc);
    m_shelf->setText(v.gtbh);
    // In discount mode the reference purchase price is not loaded and keeps the "0" set by
    // FormShow.
    if (!m_rules.discount)
        m_refPurchase->setText(Fmt2(v.ckjj));
    m_refSale->setText(Fmt2(v.cksj));
    m_retailPrice->setText(Fmt2(v.retailPrice));
    m_memberPrice->setText(Fmt2(v.memberPrice));
    m_commission->setText(Fmt2(v.jjtc));
    m_store->setText(v.store);
    m_goodsid->setText(QString::number(v.goodsid));
    m_price->setText(Fmt2(v.price));
    m_quantity->setText(Fmt2(v.total));
    // In discount mode the box shows the row's dpzk as an integer; otherwise it shows the remark
    // text.
    m_remark->setText(m_rules.discount ? QString::number(v.dpzk) : v.remark);
    m_converted->setChecked(v.converted);
    m_pointsOn->setChecked(v.dpjfqy);
    // The points rate is truncated toward zero by the qint64 cast, so 2.7 shows as "2".
    m_pointsRate->setText(QString::number(qint64(v.dpjf)));
    m_photo->clear();
    QImage picture;
    // A photo is shown only when bytes exist and decode. It is scaled to the label's current size
    // with its aspect ratio kept, so a 400x200 image in a 240x180 label becomes 240x120.
    if (!v.photo.isEmpty() && picture.loadFromData(v.photo))
        m_photo->setPixmap(
            QPixmap::fromImage(picture).scaled(m_photo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void Tt_xg::save()
{
    // Only ten fields are sent, all as raw text; checking price and quantity is left to
    // SaveLineEdit. The class, barcode, limits and price boxes are shown but never saved.
    LineEditInput in;
    in.company = m_company->currentText();
    in.cc = m_size->currentText();
    in.unit = m_unit->currentText();
    in.spec = m_maker->text();
    in.jj = m_colourNo->currentText();
    in.color = m_grade->currentText();
    in.store = m_store->text();
    in.price = m_price->text();
    in.quantity = m_quantity->text();
    in.remark = m_remark->text();
    try {
        // A false result returns silently, without a message or callback, and the dialog stays as
        // it was.
        if (!SaveLineEdit(Db::main(), m_mode, m_rowId, in))
            return;
    } catch (const std::exception& e) {
        ShowError(e, this);
        return;
    }
    ShowMessage(QStringLiteral("修改成功！"), this);
    // The callback may be empty. After a successful save the dialog stays open with focus on the
    // exit button, so pressing Enter closes it.
    if (m_onSaved)
        m_onSaved();
    m_exit->setFocus();
}

void Tt_xg::pickStore()
{
    // An empty optional, such as a cancelled picker, leaves the warehouse box unchanged.
    if (const std::optional<QString> store = PickCategory(CategoryEditorMode::LineStore, this)) {
        m_store->setText(*store);
        m_store->setFocus();
    }
}

void Tt_xg::remarkLeft()
{
    // This only applies with discount rules and a known goods id; toInt on a non-numeric id gives
    // 0.
    if (!m_rules.discount || m_goodsid->text().isEmpty())
        return;
    // sp may be empty when no price is set for the strategy; PriceFromDiscount receives the empty
    // optional as is.
    const std::optional<double> sp = StrategyPrice(Db::main(), m_goodsid->text().toInt(), m_posStrategy);
    QString discount = m_remark->text();
    const bool wasEmpty = discount.trimmed().isEmpty();
    // An unparsable conversion quantity is passed as 0. If no price comes back, neither box is
    // touched.
    const std::optional<QString> price =
        PriceFromDiscount(sp, discount, m_converted->isChecked(), StrToFloatDef(m_conversionQty->text(), 0));
    if (!price)
        return;
    // The discount text is written back before the price. When the box was blank, its new text is
    // selected so the next keystroke replaces it.
    m_remark->setText(discount);
    if (wasEmpty)
        m_remark->selectAll();
    m_price->setText(*price);
}

void Tt_xg::priceLeft()
{
    // This mirrors remarkLeft: the price is the input, and the discount box receives the result of
    // DiscountFromPrice.
    if (!m_rules.discount || m_goodsid->text().isEmpty())
        return;
    const std::optional<double> sp = StrategyPrice(Db::main(), m_goodsid->text().toInt(), m_posStrategy);
    QString price = m_price->text();
    const bool wasEmpty = price.trimmed().isEmpty();
    // The discount is always overwritten, even when the result is empty. The price text is then
    // written back, and it is selected when it was blank before.
    m_remark->setText(DiscountFromPrice(sp, price, m_converted->isChecked(), StrToFloatDef(m_conversionQty->text(), 0)));
    m_price->setText(price);
    if (wasEmpty)
        m_price->selectAll();
}

bool Tt_xg::FormKeyDown(QKeyEvent* e)
{
    // The base class gets the key first. Only an Enter key it did not consume moves focus here.
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (!isEnter(e))
        return false;
    QWidget* f = focusWidget();
    if (f == m_price) {
        // Enter on price selects the quantity so typing replaces it. Enter on quantity or the
        // remark only focuses the save button, so a second Enter is needed to save.
        m_quantity->selectAll();
        m_quantity->setFocus();
        return true;
    }
    if (f == m_quantity || f == m_remark) {
        m_save->setFocus();
        return true;
    }
    return false;
}

bool Tt_xg::eventFilter(QObject* watched, QEvent* event)
{
    // The base previews every event of the application while the screen is shown.
    if (event->type() == QEvent::FocusOut) {
        // Leaving either box runs the recalculation inside Guarded. The event is always passed on
        // to the base, so focus handling continues normally.
        if (watched == m_remark)
            Guarded(this, [this] { remarkLeft(); });
        else if (watched == m_price)
            Guarded(this, [this] { priceLeft(); });
    }
    return Tt_base_1::eventFilter(watched, event);
}

}  // namespace syt::ui
