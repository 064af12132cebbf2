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

    void btn1Click();      // 保存
    void btn12Click();     // 选择图片
    void btn13Click();     // 清空图片
    void rzbtbtn1Click();  // 准备拍照
    void rzbtbtn2Click();  // 拍照
    void rzbtbtn5Click();  // 视频格式
    void rzbtbtn6Click();  // 视频调整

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
    CodeListBox* m_cbb5 = nullptr;  // brand
    CodeListBox* m_cbb1 = nullptr;  // size
    QComboBox* m_cbb6 = nullptr;    // unit
    QLineEdit* m_cxtxtdt2 = nullptr;  // maker
    QComboBox* m_cbb4 = nullptr;    // colour number
    CodeListBox* m_cbb2 = nullptr;  // class
    CodeListBox* m_cbb3 = nullptr;  // grade
    QLineEdit* m_cxtxtdt6 = nullptr;   // barcode
    QLineEdit* m_cxtxtdt7 = nullptr;   // own code
    QLineEdit* m_cxtxtdt11 = nullptr;  // shelf
    QComboBox* m_cbb7 = nullptr;       // conversion unit
    QLineEdit* m_cxclcdt8 = nullptr;   // conversion quantity
    QLabel* m_cxlbl15 = nullptr;
    QLabel* m_cxlbl16 = nullptr;
    QLineEdit* m_cxclcdt6 = nullptr;   // reference purchase price / opening cost
    QLineEdit* m_cxclcdt7 = nullptr;   // reference sale price / opening quantity
    QLabel* m_storeLabel = nullptr;
    QLineEdit* m_cxtxtdt10 = nullptr;  // warehouse
    QPushButton* m_btn3 = nullptr;
    QLineEdit* m_cxclcdt1 = nullptr;   // retail price
    QLineEdit* m_cxclcdt2 = nullptr;   // member price
    QLineEdit* m_cxclcdt3 = nullptr;   // commission
    QLineEdit* m_cxclcdt4 = nullptr;   // upper limit
    QLineEdit* m_cxclcdt5 = nullptr;   // lower limit
    QLineEdit* m_cxtxtdt3 = nullptr;   // remark
    QLabel* m_codeLabel = nullptr;
    QLineEdit* m_cxtxtdt9 = nullptr;   // 代号
    QCheckBox* m_cxchckbx4 = nullptr;  // points on
    QLineEdit* m_cxtxtdt12 = nullptr;  // points per unit
    QCheckBox* m_cxchckbx1 = nullptr;  // 禁入
    QCheckBox* m_cxchckbx2 = nullptr;  // 禁销
    QCheckBox* m_cxchckbx3 = nullptr;  // 负库存销售, hidden
    QLabel* m_videoCap1 = nullptr;
    QLabel* m_image1 = nullptr;
    QPushButton* m_btn1 = nullptr;
};

}  // namespace syt::ui
