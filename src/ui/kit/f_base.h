#pragma once
// Tt_base: the layout of the document-entry screens (purchase receipt and return, sales
// delivery and return, stock-taking gain or loss, stock surplus). Never shown itself.
// Key preview and Esc as Tt_base_1; derived screens map F8-F11 in FormKeyDown after
// calling the base.
//
// Controls (objectName = the name screens and tests use):
//   title strip bvl1: cxlbl5 (document title, "单"), btn10 "帮助"
//   header pnl2: cxlbl1 cxtxtdt1 btn2 (partner), cxlbl3 cxtxtdt3 btn3 (handler),
//                cxlbl2 cxtxtdt2 (remark); pnl3: cbb1 (warehouse), cxlbl4 "发生日期" cxdtdt1
//   actions pnl5: btn5 btn6 btn7 (modify, delete, void), btn8 (posting, at the bottom)
//   lines cxgrd1; code row pnl6: cxlbl6 "编码" cxtxtdt4 btn4 btn11 cxchckbx1 "打印票据"
//   exit bar pnl4: btn1 "退出"

#include "ui/kit/f_base_1.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace syt::ui {

class DateBox;
class Grid;

class Tt_base : public Tt_base_1 {
    Q_OBJECT
public:
    explicit Tt_base(QWidget* parent = nullptr);

protected Q_SLOTS:
    virtual void quit();      // btn1 退出
    virtual void showHelp();  // btn10 帮助

protected:
    QFrame* titleBar;            // bvl1
    QLabel* title;               // cxlbl5 document title
    QPushButton* helpButton;     // btn10 帮助
    QFrame* bodyPanel;           // pnl1
    QFrame* headerPanel;         // pnl2
    QLabel* partnerLabel;        // cxlbl1
    QLineEdit* partnerBox;       // cxtxtdt1
    QToolButton* partnerButton;  // btn2
    QLabel* handlerLabel;        // cxlbl3
    QLineEdit* handlerBox;       // cxtxtdt3
    QToolButton* handlerButton;  // btn3
    QLabel* remarkLabel;         // cxlbl2
    QLineEdit* remarkBox;        // cxtxtdt2
    QFrame* warehousePanel;      // pnl3
    QComboBox* warehouseBox;     // cbb1
    QLabel* dateLabel;           // cxlbl4
    DateBox* dateBox;            // cxdtdt1
    QFrame* actionPanel;         // pnl5
    QPushButton* editButton;     // btn5
    QPushButton* deleteButton;   // btn6
    QPushButton* voidButton;     // btn7
    QPushButton* postButton;     // btn8
    Grid* linesGrid;             // cxgrd1
    QFrame* codePanel;           // pnl6
    QLabel* codeLabel;           // cxlbl6
    QLineEdit* codeBox;          // cxtxtdt4
    QToolButton* searchButton;   // btn4
    QPushButton* addButton;      // btn11
    QCheckBox* printSlip;        // cxchckbx1 打印票据
    QFrame* exitBar;             // pnl4
    QPushButton* exitButton;     // btn1

    // The layouts the document screens add their own controls to.
    QHBoxLayout* titleStrip;       // in bvl1: cxlbl5 ... btn10
    QGridLayout* headerFields;     // in pnl2: rows of partner/handler and remark
    QGridLayout* warehouseFields;  // in pnl3: cbb1, cxlbl4 cxdtdt1
    QVBoxLayout* linesColumn;      // pnl2, cxgrd1, pnl6
    QHBoxLayout* codeRow;          // in pnl6: cxlbl6 cxtxtdt4 btn4 btn11 cxchckbx1
    QVBoxLayout* actionColumn;     // in pnl5: btn5 btn6 btn7 ... btn8
};

}  // namespace syt::ui
