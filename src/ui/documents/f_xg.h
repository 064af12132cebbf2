#pragma once
// Tt_xg: the line editor. Changes one unposted line of the opener's work table in place:
// the goods' texts, and as the mode says the warehouse, price, quantity and remark (the
// line discount at the till). The opener hands the row and what to refresh after a save:
//
//     Tt_xg xg(LineEditorMode::BuyRk, rowId, [this] { resetSettled(); }, this);
//     OpenModal(xg);
//
// A save shows "修改成功！" and leaves the dialog open on the same line.

#include "core/documents/lineedit.h"
#include "ui/kit/f_base_1.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QComboBox;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace syt::ui {

class Tt_xg : public Tt_base_1 {
    Q_OBJECT
public:
    // posStrategy: mode 7, the till's price strategy (its 价格策略 box).
    Tt_xg(documents::LineEditorMode mode, qint64 rowId, std::function<void()> onSaved, QWidget* parent = nullptr,
          const QString& posStrategy = QString());

    documents::LineEditorMode mode() const { return m_mode; }

    void btn1Click();  // 保存
    void btn3Click();  // warehouse
    // Mode 7: focus left 折扣 / 单价.
    void cxtxtdt3Exit();
    void cxclcdt6Exit();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* box(QWidget* parent, const char* name, bool readOnly);
    void fill(const documents::LineEditView& v);

    documents::LineEditorMode m_mode;
    documents::LineEditorRules m_rules;
    qint64 m_rowId;
    std::function<void()> m_onSaved;
    QString m_posStrategy;

    QTabWidget* m_pages = nullptr;
    QComboBox *m_cbb5 = nullptr, *m_cbb1 = nullptr, *m_cbb6 = nullptr, *m_cbb4 = nullptr, *m_cbb2 = nullptr,
              *m_cbb3 = nullptr, *m_cbb7 = nullptr;
    QLineEdit *m_cxtxtdt2 = nullptr, *m_cxtxtdt6 = nullptr, *m_cxtxtdt7 = nullptr, *m_cxclcdt8 = nullptr;
    QLineEdit *m_cxclcdt4 = nullptr, *m_cxclcdt5 = nullptr, *m_cxtxtdt11 = nullptr;
    QCheckBox *m_cxchckbx1 = nullptr, *m_cxchckbx2 = nullptr, *m_cxchckbx3 = nullptr, *m_cxchckbx4 = nullptr;
    QLineEdit *m_cxclcdt10 = nullptr, *m_cxclcdt11 = nullptr, *m_cxclcdt1 = nullptr, *m_cxclcdt2 = nullptr,
              *m_cxclcdt3 = nullptr, *m_cxtxtdt10 = nullptr;
    QToolButton* m_btn3 = nullptr;
    QLineEdit *m_cxtxtdt9 = nullptr, *m_cxclcdt6 = nullptr, *m_cxclcdt7 = nullptr, *m_cxtxtdt3 = nullptr,
              *m_cxtxtdt12 = nullptr;
    QLabel* m_cxlbl32 = nullptr;
    QLabel* m_image1 = nullptr;
    QCheckBox* m_chk1 = nullptr;
    QPushButton *m_btn1 = nullptr, *m_btn2 = nullptr;
};

}  // namespace syt::ui
