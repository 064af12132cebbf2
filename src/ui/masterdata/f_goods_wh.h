#pragma once
// Tt_goods_wh: the goods record editor. Mode 1 enters new goods one after the other,
// mode 2 changes the goods handed over, mode 3 enters a copy of it and closes, mode 6 shows
// a row of the goods import (its save stores nothing). Modes 4 and 5 enter a new goods with
// its opening stock, booked by the opening-stock booker (core/masterdata/goods.h) when one
// is installed. The opener reads back what was saved:
//
//     Tt_goods_wh f(GoodsEditMode::Modify, goodsid, this);
//     OpenModal(f);
//     if (f.lastSaved()) reloadAndStandOn(*f.lastSaved());
//
// The second page keeps the photo: from a file, or from the camera (Capture.bmp and
// Capture.jpg in the program folder).

#include "core/masterdata/goods.h"
#include "ui/kit/f_base_1.h"
#include "ui/masterdata/photo.h"

#include <QComboBox>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace syt::ui {

class Camera;

// A box whose value comes from its drop-down list or its picker: opening the list refills
// it from the table (the box starts empty, as the list is new); typed characters are not
// taken.
class CodeListBox : public QComboBox {
    Q_OBJECT
public:
    CodeListBox(QWidget* parent, std::function<QStringList()> items);
    void showPopup() override;

private:
    std::function<QStringList()> m_items;
};

class Tt_goods_wh : public Tt_base_1 {
    Q_OBJECT
public:
    // key: the goods id (modes 2, 3) or the staging row's ID (mode 6); ignored otherwise.
    Tt_goods_wh(GoodsEditMode mode, int key = 0, QWidget* parent = nullptr);
    ~Tt_goods_wh() override;

    GoodsEditMode mode() const { return m_mode; }
    // The goods written last (none before the first save).
    std::optional<int> lastSaved() const { return m_lastSaved; }
    // What the boxes hold now.
    GoodsEntry entry() const;
    const Photo& photo() const { return m_photo; }
    // Whether the goods of mode 2 or 3 could be read; a save is refused otherwise.
    bool loaded() const { return m_loaded; }

    void save();           // btn1 保存
    void choosePhoto();    // btn12 选择图片
    void clearPhoto();     // btn13 清空图片
    void startCamera();    // rzbtbtn1 准备拍照
    void takePhoto();      // rzbtbtn2 拍照
    void videoFormat();    // rzbtbtn5 视频格式
    void videoSettings();  // rzbtbtn6 视频调整

protected:
    void FormShow() override;
    // 期初新增 (modes 4 and 5) has its own help box.
    QString helpKey() const override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void build();
    void fill(const GoodsEntry& e);
    void setPhoto(const Photo& p);
    void showPhoto();
    void clearAfterSave();
    void toFirstPage(QWidget* focus);
    void pick(CategoryEditorMode mode, QComboBox* box);
    void pickStore();
    QWidget* enterTarget(QWidget* from) const;

    GoodsEditMode m_mode;
    int m_key;
    bool m_shown = false;
    bool m_loaded = true;
    std::optional<int> m_lastSaved;
    std::optional<LoadedGoods> m_goods;  // the goods of modes 2 and 3 as loaded
    Photo m_photo;
    QString m_photoNote;  // shown in the photo box when a stored picture cannot be read
    std::unique_ptr<Camera> m_camera;

    QTabWidget* m_pages = nullptr;
    QGroupBox* m_priceGroup = nullptr;
    CodeListBox* m_brand = nullptr;         // cbb5 品牌/品名
    CodeListBox* m_size = nullptr;          // cbb1 规格型号
    QComboBox* m_unit = nullptr;            // cbb6 单位
    QLineEdit* m_maker = nullptr;           // cxtxtdt2 厂家/产地
    QComboBox* m_colourNo = nullptr;        // cbb4 色号
    CodeListBox* m_goodsClass = nullptr;    // cbb2 分类
    CodeListBox* m_grade = nullptr;         // cbb3 等级
    QLineEdit* m_barcode = nullptr;         // cxtxtdt6 条码
    QLineEdit* m_ownCode = nullptr;         // cxtxtdt7 自编码
    QLineEdit* m_shelf = nullptr;           // cxtxtdt11 货架编号
    QComboBox* m_conversionUnit = nullptr;  // cbb7 换算单位
    QLineEdit* m_conversionQty = nullptr;   // cxclcdt8 换算数量
    QLabel* m_firstPriceLabel = nullptr;    // cxlbl15 参考进价 / 初始进价
    QLabel* m_secondPriceLabel = nullptr;   // cxlbl16 参考售价 / 库存数量
    QLineEdit* m_firstPrice = nullptr;      // cxclcdt6 reference purchase price / opening cost
    QLineEdit* m_secondPrice = nullptr;     // cxclcdt7 reference sale price / opening quantity
    QLabel* m_storeLabel = nullptr;
    QLineEdit* m_store = nullptr;          // cxtxtdt10 warehouse
    QPushButton* m_storeButton = nullptr;  // btn3 选择仓库
    QLineEdit* m_retailPrice = nullptr;    // cxclcdt1 retail price
    QLineEdit* m_memberPrice = nullptr;    // cxclcdt2 member price
    QLineEdit* m_commission = nullptr;     // cxclcdt3 commission
    QLineEdit* m_upperLimit = nullptr;     // cxclcdt4 upper limit
    QLineEdit* m_lowerLimit = nullptr;     // cxclcdt5 lower limit
    QLineEdit* m_remark = nullptr;         // cxtxtdt3 remark
    QLabel* m_codeLabel = nullptr;
    QLineEdit* m_goodsid = nullptr;        // cxtxtdt9 代号
    QCheckBox* m_pointsOn = nullptr;       // cxchckbx4 points on
    QLineEdit* m_pointsRate = nullptr;     // cxtxtdt12 points per unit
    QCheckBox* m_noPurchase = nullptr;     // cxchckbx1 禁入
    QCheckBox* m_noSale = nullptr;         // cxchckbx2 禁销
    QCheckBox* m_negativeStock = nullptr;  // cxchckbx3 负库存销售, hidden
    QLabel* m_video = nullptr;             // VideoCap1 the camera picture
    QLabel* m_picture = nullptr;           // Image1 the goods photo
    QPushButton* m_save = nullptr;         // btn1 保存
};

}  // namespace syt::ui
