#pragma once
// The retail entry panel of the till (TillScreen) and the retail return (Tt_sale_ls_th): the
// member, price strategy and salesperson header with its pickers, the code row with its
// remembered search mode, the lines grid with edit, delete and void, 共计 and 品规, the receipt
// and drawer switches, and the ways to the other screens. Each screen lays the parts into
// its own frames and keeps its own keys, focus chain, open modes and posting; the controls
// keep their names (cxtxtdt1 会员 ... cxgrd1, cxtxtdt8 共计), which tests find them by.
//
//     m_entry = new RetailEntry(this, RetailKind::Return);
//     m_entry->buildHeader(headerFrame);   // then layHeader(...) in the screen's order
//     m_entry->buildCodeRow(entryFrame);   // then layCodeRow(...)
//     m_entry->buildGrid(this);

#include "core/posting/posting.h"
#include "ui/kit/grid.h"
#include "ui/kit/receipt_print.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <optional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class QWidget;

namespace syt::ui {

class DateBox;

// Which screen the panel serves: the pickers' and the line editor's modes, the search modes
// and the [SALE] keys, the grid's columns, where the lines are kept, the buttons' names.
enum class RetailKind { Sale, Return };

// What both screens do the same way, each behind a button of the screen's own name.
enum class RetailAction { Edit, Delete, Void, Drawer, DayStatistics, BillQuery, MemberTracking, MemberConsumption };

class RetailEntry : public QObject {
public:
    // Gives the screen its window title and size and the title lbl1 (`title`).
    RetailEntry(QWidget* screen, RetailKind kind);

    // ---- building
    struct Cell {
        const char* caption;
        QWidget* widget;
        int span = 1;
    };
    // The header boxes and their picker buttons btn2, btn3, btn9 (in `buttons`).
    void buildHeader(QWidget* panel);
    // A box with its picker button beside it.
    QWidget* withPicker(QLineEdit* box, QPushButton* button);
    // Lays caption and widget pairs into a row of the header grid.
    void layHeader(QGridLayout* g, int row, std::initializer_list<Cell> cells);
    // The code row: cbb1, cxtxtdt4, btn4, cxclcdt1, cxclcdt2, rzbtbtn7.
    void buildCodeRow(QWidget* panel);
    // 编码, code, 执行查询, search mode, 数量, quantity[, afterQuantity], 单价, price[, afterPrice],
    // the add button.
    void layCodeRow(QHBoxLayout* row, QWidget* afterQuantity = nullptr, QWidget* afterPrice = nullptr);
    void buildGrid(QWidget* parent);
    // 共计 cxtxtdt8 and 品规 cxtxtdt9 into the row.
    void buildTotals(QWidget* bottom, QHBoxLayout* row);
    // 打印票据 cxchckbx1, extra, 开钱箱 cxchckbx3, POS小票 rb1, 针式票据 rb2: no focus, each
    // written to its [SALE] key as it changes.
    void buildSwitches(QWidget* bottom, QHBoxLayout* row, QWidget* extra = nullptr);
    // The switches as their [SALE] keys hold them (on when missing); POS小票 wins when both
    // receipt keys are set, and neither may be chosen.
    void restoreSwitches();
    // The buttons of the actions, one under the other (in `buttons`).
    void addActionButtons(QWidget* panel, QVBoxLayout* column, std::initializer_list<RetailAction> actions);
    // The remembered search mode, when the screen shows.
    void restoreSearchMode();
    // A caption of the screen's look (the till colours them).
    QLabel* caption(const QString& text, QWidget* parent);

    // ---- lines
    // The lines read anew with 共计 and 品规; false (and the failure shown) when they could
    // not be read, the grid and the totals then as they were.
    bool reload(int focusRow = -1);
    void refreshTotals();
    // Reloads; whether there are lines to work on.
    bool hasLines();
    // The lines as the grid shows them: the posting refuses lines that changed meanwhile.
    posting::ShownLines shownLines() const;
    void editLine();    // 修改(F9)
    void deleteLine();  // 删除(F10)
    void voidLines();   // 作废(F11)

    void run(RetailAction a);
    // The action of F9, F10 or F11 (edit, delete, void), guarded; whether the key was one.
    bool runLineKey(int key);
    // Enter in 数量 moves to 单价, in 单价 to the add button; whether it was there.
    bool enterMovesAlongTheRow();
    // An added line's result (AddLineResult, ReturnLineResult): its message and the box to
    // mend shown when it was not added.
    template <class Result>
    bool lineAdded(const Result& r)
    {
        switch (r.status) {
        case Result::Added: return true;
        case Result::NothingPicked: refused(r.message, code); return false;
        case Result::BadNumber: refused(r.message, quantity); return false;
        case Result::NoGoods: refused(r.message, nullptr); return false;
        }
        return false;
    }

    // ---- header
    // The pickers of the header: whatever they close with (a choice, Esc, the mouse), the
    // focus goes back to the code box, so that the next scan adds its line.
    void pickMember();
    void pickStrategy();
    void pickSalesperson();
    // A scan refused for want of a choice (the price strategy, the return's warehouse) is
    // kept: as soon as the choice is made, it runs again (rescan, the screen's code entry)
    // while the code box still holds it. Nothing is lost to the refusal.
    void keepScan();
    void choiceMade();
    // Before a code entry: the price strategy box checked (CheckSaleStrategy), the till's and
    // the return's one refusal: said, the box emptied where it names no strategy and focused,
    // the scan kept. Whether it refused (a failure to check is shown and refuses too).
    bool strategyRefused();
    std::function<void()> rescan;
    void setMember(const QString& member, const QString& level, const QString& card, const QString& points,
                   const QString& discount);
    // 共计 and 品规 back to 0, the member and the salesperson cleared.
    void clearAfterPosting();
    // The screen's window active and the focus in the code box with its text selected: the
    // next scan replaces it.
    void focusCode();
    // After an operation, whatever box it showed: the screen's window active again, the focus
    // where the operation put it in the screen, else in the code box (focusCode).
    void giveFocusBack();
    // Runs fn guarded (its failure shown), then giveFocusBack: how the screens run what a key,
    // a button or a menu item asks.
    void act(const std::function<void()>& fn);
    // Whether a key in a picker box is swallowed (they take Backspace and Enter only).
    bool pickerBoxSwallows(const QKeyEvent* e, std::initializer_list<const QWidget*> more = {}) const;

    QLabel* title = nullptr;  // lbl1
    // Header (cxtxtdt1 会员, cxtxtdt7 卡号, cxclcdt3 积分, cxtxtdt6 等级, cxclcdt4 折扣,
    // cxtxtdt3 价格策略, cxtxtdt5 销售员, cxdtdt1 发生日期).
    QLineEdit* member = nullptr;
    QLineEdit* card = nullptr;
    QLineEdit* points = nullptr;
    QLineEdit* level = nullptr;
    QLineEdit* discount = nullptr;
    QLineEdit* strategy = nullptr;
    QLineEdit* salesperson = nullptr;
    DateBox* date = nullptr;
    QPushButton* memberButton = nullptr;       // btn2
    QPushButton* strategyButton = nullptr;     // btn3
    QPushButton* salespersonButton = nullptr;  // btn9
    // Code row.
    QComboBox* modes = nullptr;  // cbb1
    QLineEdit* code = nullptr;   // cxtxtdt4
    QPushButton* search = nullptr;  // btn4 执行查询
    QLineEdit* quantity = nullptr;  // cxclcdt1
    QLineEdit* price = nullptr;     // cxclcdt2
    QPushButton* add = nullptr;     // rzbtbtn7
    // The goods the picker chose, waiting for the add button (none: nothing picked), and the
    // warehouse the till's stock picker chose it from.
    std::optional<int> pickedGoods;
    QString pickedStore;
    Grid* grid = nullptr;       // cxgrd1
    QLineEdit* total = nullptr;  // cxtxtdt8 共计
    QLineEdit* kinds = nullptr;  // cxtxtdt9 品规
    QCheckBox* print = nullptr;   // cxchckbx1 打印票据
    QCheckBox* drawer = nullptr;  // cxchckbx3 开钱箱
    QRadioButton* textReceipt = nullptr;  // rb1 POS小票
    QRadioButton* dotMatrix = nullptr;    // rb2 针式票据
    // What the screen's look colours.
    QList<QLabel*> captions;
    QList<QPushButton*> buttons;

    struct Kind;  // what differs between the two kinds (retail_entry.cpp)

private:
    // The message; then the focus to box, or (null) the totals refreshed.
    void refused(const QString& message, QWidget* box);

    QWidget* m_screen;
    const Kind& m_kind;
    std::optional<QString> m_keptScan;
};

// The "..." button beside a picker box.
QPushButton* PosPickerButton(QWidget* parent, const char* name, const QString& hint);
// A screen of another area opened modally by its class name (nothing when not registered).
void OpenByClass(const QString& screenClass, int mode, QWidget* opener);
// [SALE] key := on in config.ini; a failure is shown.
void WriteSaleSwitch(const QString& key, bool on, QWidget* parent);

// What a posted retail document asks of the devices after its commit.
struct AfterCommitDevices {
    bool openDrawer = false;
    bool print = false;
    bool textReceipt = false;
    bool dotMatrix = false;
    QString slip;            // the dot-matrix layout (零售出库, 零售退回)
    ReceiptBodyOf receipt;   // the text receipt's body
    std::function<void()> afterDrawer;  // what comes between the drawer and the receipt
};
// Opens the drawer, then prints the text receipt or the dot-matrix slip; what failed, one
// line each ("钱箱未打开：...", "小票未打印：...", "票据未打印：..."), the whole error in the
// error log. The document stands.
QStringList RunDevicesAfterCommit(Db& db, qint64 bseqid, const AfterCommitDevices& d, QWidget* parent);
// The warning that the sale stands though devices failed (`done`: 结算; the return says its
// own words with its refund); nothing when none failed.
void ShowDeviceFailures(const QString& done, qint64 bseqid, const QStringList& failed, QWidget* parent);

}  // namespace syt::ui
