#pragma once
// DocumentScreen: the entry behaviour shared by the document screens on the Tt_base layout
// (purchase receipt and return, sales delivery and return, other stock-in and stock-out):
// the header boxes filled by their pickers, the money boxes and the account, the lines of
// the work table with their footer, finding goods by a code and adding them as lines, the
// line editor, delete and void, the print-slip switch and the search mode kept in
// config.ini, the history buttons, and the posting with its refusals, failure text, wait
// window and the slip printed after the commit.
//
// A screen only configures it (DocumentConfig) and says how it finds goods:
//
//     class Tt_buy_rk : public DocumentScreen {
//     public:
//         explicit Tt_buy_rk(QWidget* parent = nullptr) : DocumentScreen(BuyRkConfig(), parent) {}
//     protected:
//         void findGoods() override;   // the goods picker, then pickGoods(...)
//     };
//
// Added controls (objectName as the screens name them): cxlbl7 cxclcdt3 结算金额, cxlbl8
// cxclcdt4 优惠金额, cxlbl9 cxtxtdt5 btn13 account, cxlbl10 (warehouse label) btn9, cbb3 search
// mode, cxlbl11 cxclcdt1 数量, cxlbl12 cxclcdt2 单价, lbl1 (hint), btn14 btn15 history, btn16
// order take-over, btn18 import, btn12 报表设计. The picked goods waits in pickedGoods().
//
// The stock documents without partner or money (stock-taking, surplus, transfer) hide the
// boxes they lack, put their warehouse where the partner stands (pickPartner, focusField and
// completeLine are theirs) and post through the same frame.

#include "core/documents/lineedit.h"
#include "core/posting/posting.h"
#include "core/posting/worktable.h"
#include "ui/kit/f_base.h"
#include "ui/kit/numberbox.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace syt::ui {

// A history button: right check, then a report screen opened by class with the partner box.
struct HistoryButton {
    QString caption;       // " 应付历史"
    QString right;         // "应付明细"
    bool managerWording = false;  // refusal ends "系统管理员赋予权限"
    QString screenClass;   // "Tt_yf_detail"
    int mode = 0;          // its open mode
};

struct DocumentConfig {
    QString title;  // cxlbl5 document title "采购入库单"
    posting::WorkTable table = posting::WorkTable::BuyRk;
    documents::LineEditorMode lineEditorMode = documents::LineEditorMode::BuyRk;
    QString partnerLabel, partnerHint;
    int companyPickerMode = 0;
    QString handlerHint = QStringLiteral("选择经办人");
    int employeePickerMode = 0;
    QString warehouseLabel, warehouseHint;
    int categoryEditorMode = 0;
    QString accountLabel, accountHint;
    int accountPickerMode = 0;
    QString postCaption, addCaption;
    QString deleteCaption = QStringLiteral("删除(F10)");
    QString voidCaption = QStringLiteral("作废(F11)");
    QString companyCaption, priceCaption, storeCaption;  // grid captions
    QStringList searchModes;                             // cbb3 items
    QString searchSection;                               // [BUYRK] CHAXUN
    QString printKey;                                    // [PRINTS] BUGPRINTS
    QString voidQuestion;                                // "确定作废本次入库单据吗？"
    QString noPartnerForHistory;                         // "请选择输入供货单位"
    // The two history buttons at the top of the action column (btn14, btn15).
    HistoryButton upperHistory, lowerHistory;            // history15
    QString templateName;                                // "购进入库"
    QString failureText;                                 // "入库失败"
    bool orderTakeOver = false;  // btn16 订单入库 (document register, DocumentRegisterMode 11; 12 for t_sale_ck)
    QString orderCaption = QStringLiteral("订单入库");
    bool dataImport = false;       // btn18 数据导入 (import screen, ImportMode 2)
    bool clearCodeOnSearchMode = true;
    bool focusCodeOnPrintClick = true;
    bool enterInGrid = true;       // Enter in the grid focuses the code box
    bool discountMovesSettled = true;  // typing 优惠金额 sets 结算金额 to the total less it
    bool zeroIsQuantity = false;   // a typed quantity "0" stays 0 (stock-taking), else it becomes 1
    QString ywlx;                  // the business type of the slip, when not templateName
    // The posting of the work table with the header boxes; returns the document number.
    std::function<qint64(Db&, const posting::DocumentEntry&, const posting::LineProgress&)> post;  // btn8
};

class DocumentScreen : public Tt_base {
    Q_OBJECT
public:
    DocumentScreen(DocumentConfig config, QWidget* parent = nullptr);

    const DocumentConfig& config() const { return m_config; }

    // The handlers, as the buttons and keys run them.
    virtual void pickPartner();  // btn2 partner picker
    void pickHandler();          // btn3 handler picker
    void pickWarehouse();        // btn9 warehouse picker
    void pickAccount();          // btn13 account picker
    virtual void addPicked();    // btn11 add the picked goods as a line
    void editLine();             // btn5 line editor (F9, double click)
    void deleteLine();           // btn6 delete the current line (F10)
    void voidDocument();         // btn7 void the document (F11)
    void post();                 // btn8 post (F8)
    void designReport();         // btn12 report design
    void showUpperHistory();     // btn14 (DocumentConfig::upperHistory)
    void showLowerHistory();     // btn15 (DocumentConfig::lowerHistory)
    void takeOverOrder();        // btn16 order take-over
    void importLines();          // btn18 data import
    void refillWarehouses();     // cbb1 refills the warehouse list

    // The bookkeeping of 结算金额: the footer amount total, or "0".
    virtual void resetSettled();
    // The document number posted last (0 before).
    qint64 lastPosted() const { return m_lastPosted; }
    // The goods found for the code box, waiting to be added as a line (none: nothing picked).
    std::optional<int> pickedGoods() const { return m_pickedGoods; }

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // How the screen finds goods for the code box (btn4, Enter in the code box).
    virtual void findGoods() = 0;
    // A goods found: it waits in pickedGoods(), lbl1 shows the hint, the quantity box :=
    // quantity, selected and focused; a price, when given, goes into the price box.
    void pickGoods(int goodsid, const QString& hint, const QString& quantity, const std::optional<QString>& price = {});
    // The box Enter moves to from a box (nullptr: Enter is not the screen's there).
    virtual QWidget* focusAfterEnter(QWidget* from);
    // The line about to be added from the pending pick, with the warehouse box as its
    // warehouse: a screen that picks from a warehouse's stock gives the picked warehouse, and
    // says which goods texts the line copies.
    virtual void completeLine(posting::NewWorkLine& line) { Q_UNUSED(line); }
    // After a line was added (the pending pick is cleared).
    virtual void lineAdded() {}
    // The box that takes the focus after the warehouse picker chose a warehouse.
    virtual QWidget* focusAfterWarehousePick();
    posting::DocumentEntry entry() const;
    void reloadLines();
    // The code box focused with its text selected, so that the next scan replaces the last
    // code while Enter still searches it again.
    void focusCode();
    virtual void focusField(posting::EntryField field);
    void setPickedGoods(std::optional<int> goodsid) { m_pickedGoods = goodsid; }

    QLabel* settledLabel;             // cxlbl7
    NumberBox* settledBox;            // cxclcdt3 结算金额
    QLabel* discountLabel;            // cxlbl8
    NumberBox* discountBox;           // cxclcdt4 优惠金额
    QLabel* accountLabel;             // cxlbl9
    QLineEdit* accountBox;            // cxtxtdt5 account
    QToolButton* accountButton;       // btn13
    QLabel* warehouseLabel;           // cxlbl10 warehouse label
    QToolButton* warehouseButton;     // btn9
    QComboBox* searchModes;           // cbb3 search mode
    QLabel* quantityLabel;            // cxlbl11
    NumberBox* quantityBox;           // cxclcdt1 quantity
    QLabel* priceLabel;               // cxlbl12
    NumberBox* priceBox;              // cxclcdt2 price
    QLabel* pickedHint;               // lbl1 hint naming the picked goods
    QPushButton* upperHistoryButton;  // btn14
    QPushButton* lowerHistoryButton;  // btn15
    QPushButton* orderButton;         // btn16
    QPushButton* importButton;        // btn18
    QPushButton* designButton;        // btn12 报表设计

private:
    void history(const HistoryButton& h);
    void discountChanged();
    bool isPickerBox(QObject* o) const;
    void savePrintSwitch();

    DocumentConfig m_config;
    qint64 m_lastPosted = 0;
    std::optional<int> m_pickedGoods;
};

}  // namespace syt::ui
