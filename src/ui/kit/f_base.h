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
    virtual void btn1Click();   // 退出
    virtual void btn10Click();  // 帮助

protected:
    QFrame* bvl1;
    QLabel* cxlbl5;
    QPushButton* btn10;
    QFrame* pnl1;
    QFrame* pnl2;
    QLabel* cxlbl1;
    QLineEdit* cxtxtdt1;
    QToolButton* btn2;
    QLabel* cxlbl3;
    QLineEdit* cxtxtdt3;
    QToolButton* btn3;
    QLabel* cxlbl2;
    QLineEdit* cxtxtdt2;
    QFrame* pnl3;
    QComboBox* cbb1;
    QLabel* cxlbl4;
    DateBox* cxdtdt1;
    QFrame* pnl5;
    QPushButton* btn5;
    QPushButton* btn6;
    QPushButton* btn7;
    QPushButton* btn8;
    Grid* cxgrd1;
    QFrame* pnl6;
    QLabel* cxlbl6;
    QLineEdit* cxtxtdt4;
    QToolButton* btn4;
    QPushButton* btn11;
    QCheckBox* cxchckbx1;
    QFrame* pnl4;
    QPushButton* btn1;

    // The layouts the document screens add their own controls to.
    QHBoxLayout* titleStrip;       // in bvl1: cxlbl5 ... btn10
    QGridLayout* headerFields;     // in pnl2: rows of partner/handler and remark
    QGridLayout* warehouseFields;  // in pnl3: cbb1, cxlbl4 cxdtdt1
    QVBoxLayout* linesColumn;      // pnl2, cxgrd1, pnl6
    QHBoxLayout* codeRow;          // in pnl6: cxlbl6 cxtxtdt4 btn4 btn11 cxchckbx1
    QVBoxLayout* actionColumn;     // in pnl5: btn5 btn6 btn7 ... btn8
};

}  // namespace syt::ui
