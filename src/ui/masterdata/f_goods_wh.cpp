/*
 * Edits one goods record in a modal form: new, modify, copy, two stock-opening modes that add a
 * store, initial price and quantity, and a row from import staging. FormShow runs once, checks the
 * 期初新增 right for the opening modes and fills the boxes from LoadGoods or LoadGoodsStaging. entry()
 * gathers the boxes into a GoodsEntry that save() passes to SaveGoods together with the photo as
 * JPEG. When the check or the read fails, m_loaded stops save() from writing. Category boxes fill
 * from code tables or pickers, and the photo comes from a file or the camera.
 */
#include "ui/masterdata/f_goods_wh.h"

#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/util/error.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"
#include "ui/kit/numberbox.h"
#include "ui/kit/opener.h"
#include "ui/kit/rightcheck.h"
#include "ui/kit/waitwindow.h"
#include "ui/kit/widgetutil.h"
#include "ui/masterdata/camera.h"
#include "ui/masterdata/f_flwh.h"
#include "ui/masterdata/f_spsz.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace syt::ui {

// ---- CodeListBox

CodeListBox::CodeListBox(QWidget* parent, std::function<QStringList()> items)
    : QComboBox(parent), m_items(std::move(items))
{
    // Editable so a name can be typed that is not in the list; NoInsert keeps typed text out of
    // the items.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void CodeListBox::showPopup()
{
    QStringList items;
    try {
        // The items are read anew each time the list opens, so names added meanwhile through a
        // picker show up. If the read throws, the error is shown and the list stays closed with
        // its old items.
        items = m_items();
    } catch (const std::exception& e) {
        ShowError(e, window());
        return;
    }
    clear();
    addItems(items);
    // Opening the list empties the edit text, so text typed before opening is dropped unless it is
    // picked again.
    setCurrentIndex(-1);
    setEditText(QString());
    QComboBox::showPopup();
}

// ---- Tt_goods_wh

namespace {

QPushButton* pickerButton(QWidget* parent, const char* name, const QString& hint)
{
    auto* b = named(new QPushButton(QStringLiteral("..."), parent), name);
    b->setToolTip(hint);
    b->setAutoDefault(false);
    // Like the price editor's strategy button, these buttons never take focus and never act as the
    // default button, so Enter in the form reaches FormKeyDown instead of opening a picker.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedWidth(28);
    return b;
}

QComboBox* freeList(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = named(new QComboBox(parent), name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    // Starts with no item chosen and an empty text, so a new goods shows no unit until one is
    // chosen or typed.
    c->setCurrentIndex(-1);
    c->setEditText(QString());
    return c;
}

QLineEdit* numberBox(QWidget* parent, const char* name)
{
    auto* b = new NumberBox(parent, name);
    b->setText(QStringLiteral("0"));
    b->setAlignment(Qt::AlignRight);
    return b;
}

bool isOpening(GoodsEditMode m)
{
    // StockNew and OpeningNew share every difference in this form: the right check, the renamed
    // price rows, the visible store and the clearing after a save.
    return m == GoodsEditMode::StockNew || m == GoodsEditMode::OpeningNew;
}

QString captionOf(GoodsEditMode m)
{
    switch (m) {
    case GoodsEditMode::New:
        return QStringLiteral("新增");
    case GoodsEditMode::Modify:
        return QStringLiteral("修改");
    case GoodsEditMode::Copy:
        return QStringLiteral("复制新增");
    case GoodsEditMode::StockNew:
    case GoodsEditMode::OpeningNew:
        return QStringLiteral("新品或库存新增");
    case GoodsEditMode::ImportRow:
        return QStringLiteral("导入修改");
    }
    return {};
}

// The caption after a save was tried.
QString savedCaptionOf(GoodsEditMode m)
{
    // Copy falls through to 新增商品 like New; ImportRow would too, though save() never retitles an
    // ImportRow.
    if (m == GoodsEditMode::Modify)
        return QStringLiteral("修改商品");
    if (isOpening(m))
        return QStringLiteral("期初商品");
    return QStringLiteral("新增商品");
}

}  // namespace

Tt_goods_wh::Tt_goods_wh(GoodsEditMode mode, int key, QWidget* parent) : Tt_base_1(parent), m_mode(mode), m_key(key)
{
    setObjectName(QStringLiteral("t_goods_wh"));
    setWindowTitle(captionOf(mode));
    resize(812, 560);
    // The whole form is built here, while data is read only in FormShow.
    build();
}

Tt_goods_wh::~Tt_goods_wh() = default;

void Tt_goods_wh::build()
{
    Db& db = Db::main();
    // Each CodeListBox gets its own callback that reads its code table from the main database each
    // time its list opens, not once at build time.
    auto values = [&db](CodeTable t) { return [&db, t] { return CodeValues(db, t); }; };

    m_pages = named(new QTabWidget(this), "pgc1");

    // ---- page 1
    auto* page1 = named(new QWidget(m_pages), "ts1");
    auto* basic = named(new QGroupBox(QStringLiteral("基础项目"), page1), "grp1");
    auto* brandButton = pickerButton(basic, "btn5", QStringLiteral("品牌查询"));
    auto* sizeButton = pickerButton(basic, "btn6", QStringLiteral("尺寸查询"));
    auto* classButton = pickerButton(basic, "btn8", QStringLiteral("分类查询"));
    auto* gradeButton = pickerButton(basic, "btn4", QStringLiteral("颜色查询"));
    FormRows rows(basic);
    m_brand = rows.add(QStringLiteral("品牌/品名"), named(new CodeListBox(basic, values(CodeTable::Brands)), "cbb5"),
                      Required, brandButton);
    m_size = rows.add(QStringLiteral("规格型号"), named(new CodeListBox(basic, values(CodeTable::Sizes)), "cbb1"),
                      Optional, sizeButton);
    m_unit = rows.add(QStringLiteral("单位"), freeList(basic, "cbb6", UnitChoices()));
    m_maker = rows.add<QLineEdit>(QStringLiteral("厂家/产地"), "cxtxtdt2");
    m_colourNo = rows.add(QStringLiteral("色号"), freeList(basic, "cbb4", {}));
    m_goodsClass = rows.add(QStringLiteral("分类"), named(new CodeListBox(basic, values(CodeTable::GoodsClasses)), "cbb2"),
                      Required, classButton);
    m_grade = rows.add(QStringLiteral("等级"), named(new CodeListBox(basic, values(CodeTable::Grades)), "cbb3"),
                      Optional, gradeButton);
    m_barcode = rows.add<QLineEdit>(QStringLiteral("条码"), "cxtxtdt6");
    m_ownCode = rows.add<QLineEdit>(QStringLiteral("自编码"), "cxtxtdt7");
    m_shelf = rows.add<QLineEdit>(QStringLiteral("货架编号"), "cxtxtdt11");
    m_conversionUnit = rows.add(QStringLiteral("换算单位"), freeList(basic, "cbb7", UnitChoices()));
    m_conversionQty = rows.add(QStringLiteral("换算数量"), numberBox(basic, "cxclcdt8"));
    rows.stretch();

    m_priceGroup = named(new QGroupBox(QStringLiteral("参考价格与基础价格策略设置"), page1), "grp2");
    auto* prices = new QGridLayout(m_priceGroup);
    int row = 0;
    // Puts each price row in the next grid row, with an optional third column used by the store's
    // picker button.
    auto addPrice = [&](QLabel* label, QWidget* box, QWidget* extra = nullptr) {
        prices->addWidget(label, row, 0);
        prices->addWidget(box, row, 1);
        if (extra)
            prices->addWidget(extra, row, 2);
        ++row;
    };
    // In the opening modes FormShow renames the first two labels to initial price and stock
    // quantity, while their boxes still feed ckjj and cksj in entry().
    m_firstPriceLabel = named(new QLabel(QStringLiteral("参考进价"), m_priceGroup), "cxlbl15");
    m_firstPrice = numberBox(m_priceGroup, "cxclcdt6");
    addPrice(m_firstPriceLabel, m_firstPrice);
    m_secondPriceLabel = named(new QLabel(QStringLiteral("参考售价"), m_priceGroup), "cxlbl16");
    m_secondPrice = numberBox(m_priceGroup, "cxclcdt7");
    addPrice(m_secondPriceLabel, m_secondPrice);
    m_storeLabel = named(new QLabel(QStringLiteral("存放仓库"), m_priceGroup), "cxlbl17");
    // The store row is shown only in the opening modes, and FormKeyDown lets the box be filled
    // only through pickStore.
    m_store = named(new QLineEdit(m_priceGroup), "cxtxtdt10");
    m_storeButton = pickerButton(m_priceGroup, "btn3", QStringLiteral("选择仓库"));
    addPrice(m_storeLabel, m_store, m_storeButton);
    m_retailPrice = numberBox(m_priceGroup, "cxclcdt1");
    addPrice(new QLabel(QStringLiteral("零售价格"), m_priceGroup), m_retailPrice);
    m_memberPrice = numberBox(m_priceGroup, "cxclcdt2");
    addPrice(new QLabel(QStringLiteral("会员价格"), m_priceGroup), m_memberPrice);
    m_commission = numberBox(m_priceGroup, "cxclcdt3");
    addPrice(new QLabel(QStringLiteral("提成奖金"), m_priceGroup), m_commission);

    auto* limits = named(new QGroupBox(QStringLiteral("库存量控制与积分"), page1), "grp3");
    FormRows limitRows(limits);
    m_upperLimit = limitRows.add(QStringLiteral("库存上限"), numberBox(limits, "cxclcdt4"));
    m_lowerLimit = limitRows.add(QStringLiteral("库存下限"), numberBox(limits, "cxclcdt5"));

    auto* bottom = new QGridLayout;
    m_remark = named(new QLineEdit(page1), "cxtxtdt3");
    m_codeLabel = new QLabel(QStringLiteral("代号"), page1);
    m_goodsid = named(new QLineEdit(page1), "cxtxtdt9");
    m_goodsid->setReadOnly(true);
    bottom->addWidget(new QLabel(QStringLiteral("备注"), page1), 0, 0);
    bottom->addWidget(m_remark, 0, 1);
    bottom->addWidget(m_codeLabel, 1, 0);
    bottom->addWidget(m_goodsid, 1, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(m_priceGroup);
    right->addWidget(limits);
    right->addLayout(bottom);
    right->addStretch();
    auto* page1Layout = new QHBoxLayout(page1);
    page1Layout->addWidget(basic, 1);
    page1Layout->addLayout(right, 1);
    m_pages->addTab(page1, QStringLiteral("基本信息"));

    // ---- page 2
    auto* page2 = named(new QWidget(m_pages), "ts2");
    auto* points = named(new QGroupBox(QStringLiteral("积分"), page2), "grp4");
    m_pointsOn = named(new QCheckBox(QStringLiteral("启用积分"), points), "cxchckbx4");
    // Points start enabled for a new goods; fill() overwrites this when a record is loaded.
    m_pointsOn->setChecked(true);
    // Unlike the other number boxes, this one is built with a whole-number rule.
    m_pointsRate = new NumberBox(points, "cxtxtdt12", NumberRule::Whole(9));
    m_pointsRate->setText(QStringLiteral("0"));
    m_pointsRate->setMaximumWidth(80);
    auto* pointsLayout = new QHBoxLayout(points);
    pointsLayout->addWidget(m_pointsOn);
    pointsLayout->addWidget(new QLabel(QStringLiteral("单品积分比例:每销售一个单位商品积"), points));
    pointsLayout->addWidget(m_pointsRate);
    pointsLayout->addWidget(new QLabel(QStringLiteral("分"), points));
    pointsLayout->addStretch();

    auto* other = named(new QGroupBox(QStringLiteral("其它项目"), page2), "grp5");
    m_noPurchase = named(new QCheckBox(QStringLiteral("禁入"), other), "cxchckbx1");
    m_noSale = named(new QCheckBox(QStringLiteral("禁销"), other), "cxchckbx2");
    m_negativeStock = named(new QCheckBox(QStringLiteral("负库存销售"), other), "cxchckbx3");
    // Never shown, yet still read from and written to the record through fkc, and cleared after a
    // save.
    m_negativeStock->setVisible(false);
    auto* otherLayout = new QHBoxLayout(other);
    otherLayout->addWidget(m_noPurchase);
    otherLayout->addWidget(m_noSale);
    otherLayout->addWidget(m_negativeStock);
    otherLayout->addStretch();

    auto* video = named(new QGroupBox(QStringLiteral("视频预览"), page2), "grp6");
    m_video = named(new QLabel(video), "VideoCap1");
    m_video->setFixedSize(170, 140);
    m_video->setAlignment(Qt::AlignCenter);
    m_video->setStyleSheet(QStringLiteral("background: black; color: white;"));
    auto* videoLayout = new QVBoxLayout(video);
    videoLayout->addWidget(m_video, 0, Qt::AlignCenter);
    videoLayout->addLayout(ButtonBar(video, {{"rzbtbtn1", QStringLiteral("准备拍照"), nullptr, [this] { startCamera(); }},
                                             {"rzbtbtn2", QStringLiteral("拍照"), nullptr, [this] { takePhoto(); }}}));
    videoLayout->addLayout(ButtonBar(video, {{"rzbtbtn5", QStringLiteral("视频格式"), nullptr, [this] { videoFormat(); }},
                                             {"rzbtbtn6", QStringLiteral("视频调整"), nullptr, [this] { videoSettings(); }}}));

    auto* photoBox = named(new QGroupBox(QStringLiteral("照片预览"), page2), "grp7");
    m_picture = named(new QLabel(photoBox), "Image1");
    m_picture->setMinimumSize(200, 160);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFrameShape(QFrame::StyledPanel);
    auto* photoLayout = new QVBoxLayout(photoBox);
    photoLayout->addWidget(m_picture, 1);
    photoLayout->addLayout(ButtonBar(photoBox, {{"btn12", QStringLiteral("选择图片"), nullptr, [this] { choosePhoto(); }},
                                                {"btn13", QStringLiteral("清空图片"), nullptr, [this] { clearPhoto(); }}}));

    auto* pictures = new QHBoxLayout;
    pictures->addWidget(video);
    pictures->addWidget(photoBox, 1);
    auto* page2Layout = new QVBoxLayout(page2);
    page2Layout->addWidget(points);
    page2Layout->addWidget(other);
    page2Layout->addLayout(pictures, 1);
    m_pages->addTab(page2, QStringLiteral("积分、图片及其它项目"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("保存"), &m_save, [this] { save(); }},
                                       {"btn2", QStringLiteral("退出(Esc)"), nullptr, CloseScreen(this)}}));

    OnClick(brandButton, [this] { pick(CategoryEditorMode::GoodsBrand, m_brand); });
    OnClick(sizeButton, [this] { pick(CategoryEditorMode::GoodsSize, m_size); });
    OnClick(classButton, [this] { pick(CategoryEditorMode::GoodsClass, m_goodsClass); });
    OnClick(gradeButton, [this] { pick(CategoryEditorMode::GoodsGrade, m_grade); });
    OnClick(m_storeButton, [this] { pickStore(); });

    // The tab order uses the same list as enterTarget; a field added to one list belongs in the
    // other as well, so that Tab and Enter keep agreeing.
    QWidget* order[] = {m_remark, m_brand, m_size, m_unit, m_maker, m_colourNo, m_goodsClass, m_grade, m_barcode,
                        m_ownCode, m_shelf, m_conversionUnit, m_conversionQty, m_firstPrice, m_secondPrice, m_store,
                        m_retailPrice, m_memberPrice, m_commission, m_upperLimit, m_lowerLimit, m_goodsid};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

QString Tt_goods_wh::helpKey() const
{
    // The opening modes get their own help topic: the base key, then ":" and the mode's numeric
    // value.
    if (m_mode == GoodsEditMode::StockNew || m_mode == GoodsEditMode::OpeningNew)
        return Tt_base_1::helpKey() + QStringLiteral(":") + QString::number(int(m_mode));
    return Tt_base_1::helpKey();
}

void Tt_goods_wh::FormShow()
{
    // Runs once per dialog, so showing the form again does not reload it over the user's edits.
    if (m_shown)
        return;
    m_shown = true;
    const bool opening = isOpening(m_mode);
    // Opening stock books stock and money: the right is checked whoever opened the screen.
    if (opening && !RightCheck(QStringLiteral("期初新增"), RefusalWording::A, this)) {
        m_loaded = false;
        m_save->setEnabled(false);
        // The reject is queued to the event loop instead of running inside the show handler, so
        // the dialog closes once its show has finished; save stays disabled meanwhile.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    setWindowTitle(captionOf(m_mode));
    // The goods id box and its label are shown only when modifying, and enterTarget skips them in
    // every other mode.
    m_codeLabel->setVisible(m_mode == GoodsEditMode::Modify);
    m_goodsid->setVisible(m_mode == GoodsEditMode::Modify);
    m_firstPriceLabel->setText(opening ? QStringLiteral("初始进价") : QStringLiteral("参考进价"));
    m_secondPriceLabel->setText(opening ? QStringLiteral("库存数量") : QStringLiteral("参考售价"));
    m_storeLabel->setVisible(opening);
    m_store->setVisible(opening);
    m_storeButton->setVisible(opening);
    m_priceGroup->setTitle(opening ? QStringLiteral("库存新增与定价") : QStringLiteral("参考价格与基础价格策略设置"));
    m_pages->setCurrentIndex(0);
    m_brand->setFocus();

    try {
        WaitGuard wait(QStringLiteral("正在处理数据！请稍候..."));
        // Copy loads the source goods like Modify but leaves the id box empty; m_goods then holds
        // the loaded record for save().
        if (m_mode == GoodsEditMode::Modify || m_mode == GoodsEditMode::Copy) {
            const std::optional<LoadedGoods> g = LoadGoods(Db::main(), m_key);
            // A goods deleted since the opener read its list turns into an error here, which the
            // outer catch turns into a disabled save.
            if (!g)
                throw Error(QStringLiteral("该商品已不存在"));
            m_goods = g;
            fill(g->entry);
            if (m_mode == GoodsEditMode::Modify)
                m_goodsid->setText(QString::number(g->goodsid));
            try {
                setPhoto(PhotoFromStore(g->photo));
            } catch (const std::exception&) {
                // The rest of the goods is shown; the stored picture stays as it is.
                m_photoNote = QStringLiteral("图片无法读取");
                showPhoto();
            }
        } else if (m_mode == GoodsEditMode::ImportRow) {
            // The staging row is read with the form's starting entry passed along; when nothing
            // comes back, those starting values stay.
            if (const std::optional<GoodsEntry> e = LoadGoodsStaging(Db::main(), m_key, entry()))
                fill(*e);
        }
    } catch (const std::exception& e) {
        // Nothing of a goods that could not be read may be written back over it.
        m_loaded = false;
        m_save->setEnabled(false);
        ShowError(e, this, QStringLiteral("读取商品信息失败："));
    }
}

void Tt_goods_wh::FormClose()
{
    // Only a camera created by 准备拍照 exists to be closed here.
    if (m_camera)
        m_camera->close();
}

void Tt_goods_wh::fill(const GoodsEntry& e)
{
    // Combo boxes get edit text, not an item index, so a value missing from their lists is still
    // shown and saved as it is.
    m_brand->setEditText(e.company);
    m_size->setEditText(e.cc);
    m_unit->setEditText(e.unit);
    m_maker->setText(e.spec);
    m_colourNo->setEditText(e.jj);
    m_goodsClass->setEditText(e.cls);
    m_grade->setEditText(e.color);
    m_barcode->setText(e.tm);
    m_ownCode->setText(e.zbtm);
    m_shelf->setText(e.gtbh);
    m_conversionUnit->setEditText(e.hsdw);
    m_conversionQty->setText(e.hssl);
    m_upperLimit->setText(e.kcsx);
    m_lowerLimit->setText(e.kcxx);
    m_firstPrice->setText(e.ckjj);
    m_secondPrice->setText(e.cksj);
    m_commission->setText(e.jjtc);
    m_retailPrice->setText(e.retail);
    m_memberPrice->setText(e.member);
    m_noPurchase->setChecked(e.spjr);
    m_noSale->setChecked(e.spjx);
    m_negativeStock->setChecked(e.fkc);
    m_pointsOn->setChecked(e.dpjfqy);
    m_pointsRate->setText(e.dpjf);
    m_remark->setText(e.bz);
    m_store->setText(e.store);
}

GoodsEntry Tt_goods_wh::entry() const
{
    GoodsEntry e;
    // For an editable combo box currentText is the edit text, so values typed by hand are read as
    // typed.
    e.company = m_brand->currentText();
    e.cc = m_size->currentText();
    e.unit = m_unit->currentText();
    e.spec = m_maker->text();
    e.jj = m_colourNo->currentText();
    e.cls = m_goodsClass->currentText();
    e.color = m_grade->currentText();
    e.tm = m_barcode->text();
    e.zbtm = m_ownCode->text();
    e.gtbh = m_shelf->text();
    e.hsdw = m_conversionUnit->currentText();
    e.hssl = m_conversionQty->text();
    e.kcsx = m_upperLimit->text();
    e.kcxx = m_lowerLimit->text();
    e.ckjj = m_firstPrice->text();
    e.cksj = m_secondPrice->text();
    e.jjtc = m_commission->text();
    e.retail = m_retailPrice->text();
    e.member = m_memberPrice->text();
    e.dpjf = m_pointsRate->text();
    e.store = m_store->text();
    e.spjr = m_noPurchase->isChecked();
    e.spjx = m_noSale->isChecked();
    e.fkc = m_negativeStock->isChecked();
    e.dpjfqy = m_pointsOn->isChecked();
    e.bz = m_remark->text();
    return e;
}

void Tt_goods_wh::toFirstPage(QWidget* focus)
{
    m_pages->setCurrentIndex(0);
    // Every field that a save error points to is on the first page, so that page is shown before
    // the focus moves.
    if (focus)
        focus->setFocus();
}

void Tt_goods_wh::save()
{
    // m_loaded is false after a failed right check or a failed read; then nothing is written.
    if (!m_loaded)
        return;
    QByteArray jpeg;
    QString photoProblem;
    try {
        jpeg = PhotoToStore(m_photo);
    } catch (const std::exception& e) {
        // A picture that cannot be stored never keeps the goods from being saved.
        photoProblem = ErrorText(e);
    }
    GoodsSave r;
    {
        WaitGuard wait(QStringLiteral("正在保存数据！请稍候..."));
        // For a loaded goods (Modify, Copy) the entry passes through KeepUntouchedNumbers together
        // with the loaded record; other modes send the entry as it is. The wait window closes
        // before any message is shown.
        r = SaveGoods(Db::main(), m_mode, m_key, m_goods ? KeepUntouchedNumbers(entry(), *m_goods) : entry(), jpeg);
    }
    // Every status except UnitClash retitles the form, failures included, while an ImportRow keeps
    // its caption.
    if (r.status != GoodsSave::UnitClash && m_mode != GoodsEditMode::ImportRow)
        setWindowTitle(savedCaptionOf(m_mode));
    switch (r.status) {
    case GoodsSave::UnitClash:
        ShowMessage(r.message, this);
        toFirstPage(m_conversionUnit);
        return;
    case GoodsSave::MissingBrand:
        ShowMessage(r.message, this);
        toFirstPage(m_brand);
        return;
    case GoodsSave::MissingClass:
        ShowMessage(r.message, this);
        toFirstPage(m_goodsClass);
        return;
    case GoodsSave::MissingStore:
        ShowMessage(r.message, this);
        toFirstPage(m_store);
        return;
    case GoodsSave::NotBuilt:
        ShowMessage(r.message, this);
        return;
    case GoodsSave::Failed:
        ShowMessage(r.detail.isEmpty() ? r.message : r.message + QStringLiteral("\n") + r.detail, this);
        return;
    // NothingStored ends silently, with no message.
    case GoodsSave::NothingStored:
        return;
    case GoodsSave::Saved:
        break;
    }
    // Keeps the id that SaveGoods reports for the goods just saved.
    m_lastSaved = r.goodsid;
    if (m_mode == GoodsEditMode::New || isOpening(m_mode))
        clearAfterSave();
    ShowMessage(photoProblem.isEmpty() ? r.message : r.message + QStringLiteral("\n") + photoProblem, this);
    if (m_mode == GoodsEditMode::Copy) {
        // A copy closes the form as accepted after its first successful save; the other modes stay
        // open.
        accept();
        return;
    }
    // New, opening and import rows return to the brand box for the next entry, while Modify leaves
    // the focus where it was.
    if (m_mode != GoodsEditMode::Modify)
        toFirstPage(m_brand);
}

// Only brand, class, conversion unit, maker, remark, barcode, the first two prices, the conversion
// quantity and the three flags are reset; size, unit, colour number, grade, own code, shelf,
// store, retail and member price, commission, limits and points carry over to the next goods.
void Tt_goods_wh::clearAfterSave()
{
    for (QComboBox* c : {static_cast<QComboBox*>(m_brand), m_conversionUnit, static_cast<QComboBox*>(m_goodsClass)})
        c->setEditText(QString());
    for (QLineEdit* b : {m_maker, m_remark, m_barcode})
        b->clear();
    for (QLineEdit* b : {m_firstPrice, m_secondPrice, m_conversionQty})
        b->setText(QStringLiteral("0"));
    for (QCheckBox* c : {m_noPurchase, m_noSale, m_negativeStock})
        c->setChecked(false);
}

void Tt_goods_wh::pick(CategoryEditorMode mode, QComboBox* box)
{
    // A picker that returns nothing leaves the box unchanged.
    if (const std::optional<QString> name = PickCategory(mode, this))
        box->setEditText(*name);
}

void Tt_goods_wh::pickStore()
{
    if (const std::optional<QString> name = PickCategory(CategoryEditorMode::GoodsStore, this)) {
        m_store->setText(*name);
        // After a store is picked, focus jumps to the retail price, the field after the store in
        // the Enter order.
        m_retailPrice->setFocus();
    }
}

// ---- photo

void Tt_goods_wh::setPhoto(const Photo& p)
{
    m_photo = p;
    m_photoNote.clear();
    showPhoto();
}

void Tt_goods_wh::showPhoto()
{
    // With no picture the box shows m_photoNote as text instead, which is empty or, after a failed
    // read, 图片无法读取.
    if (m_photo.isNull()) {
        m_picture->setPixmap(QPixmap());
        m_picture->setText(m_photoNote);
        return;
    }
    // Scaled from the full image each time, to fit the box's contents while keeping the aspect
    // ratio.
    m_picture->setPixmap(QPixmap::fromImage(
        m_photo.image.scaled(m_picture->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void Tt_goods_wh::resizeEvent(QResizeEvent* e)
{
    Tt_base_1::resizeEvent(e);
    // Rescales from the stored full image on every resize, so the preview follows the box size
    // without losing detail.
    if (!m_photo.isNull())
        showPhoto();
}

void Tt_goods_wh::choosePhoto()
{
    FileDialogRequest r;
    r.kind = FileDialogRequest::Open;
    r.title = QStringLiteral("选择图片");
    // The filter limits the dialog to .jpg files.
    r.filter = QStringLiteral("JPEG Image File (*.jpg)|*.jpg");
    const QString path = RunFileDialog(r, this);
    if (path.isEmpty())
        return;
    setPhoto(PhotoFromFile(path));  // a file that is no picture is reported; the box keeps its picture
}

void Tt_goods_wh::clearPhoto()
{
    // With neither a picture nor a note there is nothing to do; a note left by a failed read still
    // counts, so it can be cleared.
    if (m_photo.isNull() && m_photoNote.isEmpty())
        return;
    // When modifying, the stored picture is removed from the database at once, not at the next
    // save.
    if (m_mode == GoodsEditMode::Modify)
        ClearGoodsPhoto(Db::main(), m_key);
    setPhoto(Photo());
}

void Tt_goods_wh::startCamera()
{
    if (!m_camera) {
        // The camera is created and wired to the preview once; later clicks only open it again.
        m_camera = CreateCamera();
        connect(m_camera.get(), &Camera::frameChanged, this, [this](const QImage& frame) {
            m_video->setPixmap(
                QPixmap::fromImage(frame.scaled(m_video->size(), Qt::KeepAspectRatio, Qt::FastTransformation)));
        });
    }
    // Opens device 0; if that fails, the preview says that no camera was found.
    if (!m_camera->open(0))
        m_video->setText(QStringLiteral("未找到摄像头"));
}

void Tt_goods_wh::takePhoto()
{
    // Without a camera or a frame the shot ends with the failure message and nothing is thrown.
    const QImage frame = m_camera ? m_camera->frame() : QImage();
    const QString bmp = AppPaths::programDir() + QStringLiteral("Capture.bmp");
    if (frame.isNull() || !frame.save(bmp, "BMP")) {
        ShowMessage(QStringLiteral("拍摄照片失败"), this);
        return;
    }
    // The frame is saved to Capture.bmp in the program directory and read back; the picture used
    // is that file's content, encoded as JPEG at quality 90.
    const QImage shot(bmp, "BMP");
    Photo p;
    p.image = shot;
    p.jpeg = EncodeJpeg(shot, 90);
    QFile jpg(AppPaths::programDir() + QStringLiteral("Capture.jpg"));
    // Failing to write Capture.jpg throws after Capture.bmp was already written, and the form's
    // photo stays unchanged.
    if (!jpg.open(QIODevice::WriteOnly) || jpg.write(p.jpeg) != p.jpeg.size())
        throw Error(QStringLiteral("无法写入 Capture.jpg"));
    jpg.close();
    setPhoto(p);
}

void Tt_goods_wh::videoFormat()
{
    // Does nothing before 准备拍照 has created a camera, or while its device is below 0.
    if (!m_camera || m_camera->device() < 0)
        return;
    Tt_spsz f(Tt_spsz::Format, m_camera->formats(), m_camera->format(), this);
    // A chosen() below 0 means nothing was chosen, and the format stays.
    if (OpenModal(f) == QDialog::Accepted && f.chosen() >= 0)
        m_camera->setFormat(f.chosen());
}

void Tt_goods_wh::videoSettings()
{
    if (!m_camera || m_camera->device() < 0)
        return;
    Tt_spsz f(Tt_spsz::Source, m_camera->devices(), m_camera->device(), this);
    // Choosing another device reopens the camera on it; a failure only shows the note in the
    // preview.
    if (OpenModal(f) == QDialog::Accepted && f.chosen() >= 0 && !m_camera->open(f.chosen()))
        m_video->setText(QStringLiteral("未找到摄像头"));
}

// ---- keys

QWidget* Tt_goods_wh::enterTarget(QWidget* from) const
{
    // The same order as the tab order set in build(), starting at the remark box.
    const QWidget* order[] = {m_remark, m_brand, m_size, m_unit, m_maker, m_colourNo, m_goodsClass, m_grade, m_barcode,
                              m_ownCode, m_shelf, m_conversionUnit, m_conversionQty, m_firstPrice, m_secondPrice,
                              m_store, m_retailPrice, m_memberPrice, m_commission, m_upperLimit, m_lowerLimit,
                              m_goodsid};
    const size_t n = std::size(order);
    for (size_t i = 0; i < n; ++i) {
        if (order[i] != from)
            continue;
        for (size_t j = i + 1; j < n; ++j) {
            // isHidden skips fields that FormShow hid. For example, from m_lowerLimit outside
            // Modify the only later field, m_goodsid, is hidden, so nullptr comes back and Enter
            // is not consumed.
            if (!order[j]->isHidden())
                return const_cast<QWidget*>(order[j]);
        }
    }
    return nullptr;
}

bool Tt_goods_wh::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    QWidget* f = focusWidget();
    // The line edit of a combo box stands for its box.
    if (f && qobject_cast<QComboBox*>(f->parentWidget()))
        f = f->parentWidget();
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;

    // Boxes filled from a list or a picker: Enter picks when empty, else moves on; typed
    // characters are not taken.
    struct PickBox {
        QWidget* box;
        QWidget* next;
        std::function<void()> picker;
        QString text;
    };
    // Each text is read before the key is handled, so the empty check sees what the box held when
    // Enter was pressed.
    const PickBox picks[] = {
        {m_brand, m_size, [this] { pick(CategoryEditorMode::GoodsBrand, m_brand); }, m_brand->currentText()},
        {m_size, m_unit, [this] { pick(CategoryEditorMode::GoodsSize, m_size); }, m_size->currentText()},
        {m_goodsClass, m_grade, [this] { pick(CategoryEditorMode::GoodsClass, m_goodsClass); }, m_goodsClass->currentText()},
        {m_grade, m_barcode, [this] { pick(CategoryEditorMode::GoodsGrade, m_grade); }, m_grade->currentText()},
        {m_store, m_retailPrice, [this] { pickStore(); }, m_store->text()},
    };
    for (const PickBox& p : picks) {
        if (f != p.box)
            continue;
        if (enter) {
            // Example: Enter in an empty brand box opens the brand picker; with text in it, focus
            // moves on to the size box.
            if (p.text.trimmed().isEmpty())
                Guarded(this, p.picker);
            else
                p.next->setFocus();
            return true;
        }
        // Backspace goes through so text can be removed; arrows and other keys without printable
        // text also pass, via the check below.
        if (e->key() == Qt::Key_Backspace)
            return false;
        // Printable characters are consumed, so these boxes take text only from their lists or
        // pickers.
        return !e->text().isEmpty() && e->text().at(0).isPrint();
    }
    if (!enter)
        return false;
    // Enter on the commission box jumps to save, so the stock limits are reached only by Tab or a
    // click.
    if (f == m_commission) {
        m_save->setFocus();
        return true;
    }
    if (QWidget* next = enterTarget(f)) {
        next->setFocus();
        return true;
    }
    // Returns false when no later visible field exists, leaving Enter unhandled here.
    return false;
}

}  // namespace syt::ui
