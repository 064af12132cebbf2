#pragma once
// Tt_member (会员管理): the member cards with their search, the birthday view, the editor and
// the member operations. In MemberPickerMode::Pos and PosReturn it is the member picker of
// the till and of the retail return screen: opened with the caller's 会员 text as filter,
// it hands the chosen card back and the caller fills its boxes in the order of MemberPick
// (会员 first, as emptying 会员 clears the others):
//
//     if (const auto p = PickMember(pos::MemberPickerMode::Pos, cxtxtdt1->text(), this)) {
//         cxtxtdt1->setText(p->member); cxtxtdt6->setText(p->hydj); cxtxtdt7->setText(p->card);
//         cxclcdt3->setText(p->jf); cxclcdt4->setText(p->djzk);
//     }

#include "core/masterdata/employees.h"
#include "core/pos/member_ops.h"
#include "core/pos/members.h"
#include "ui/kit/f_base_1.h"

#include <optional>

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace syt::ui {

class Grid;

class Tt_member : public Tt_base_1 {
    Q_OBJECT
public:
    Tt_member(pos::MemberPickerMode mode, const QString& filter = QString(), QWidget* parent = nullptr);

    std::optional<pos::MemberPick> choice() const { return m_choice; }
    Grid* grid() const { return m_grid; }

    void btn8Click();   // 查询
    void btn7Click();   // 生日提醒
    void btn1Click();   // 新增
    void btn2Click();   // 修改
    void btn3Click();   // 删除
    void pick();        // 会员选择
    void moneyOp(pos::MemberMoneyOpMode mode);
    void btn20Click();  // 会员赠品
    void btn21Click();  // 会员等级
    void btn22Click();  // 销售汇总
    void btn23Click();  // 销售明细
    void btn24Click();  // 会员跟踪

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void load(const ListSql& s);
    void reload();
    bool empty() const;
    std::optional<pos::Member> current() const;
    template <class Screen>
    void openReport(const QString& right, int mode, bool needsCard, bool byCard);

    pos::MemberPickerMode m_mode;
    QString m_filter;
    std::optional<pos::MemberPick> m_choice;
    ListSql m_last;
    QComboBox* m_cbb2 = nullptr;
    QRadioButton* m_rb1 = nullptr;
    QRadioButton* m_rb2 = nullptr;
    QLineEdit* m_cxtxtdt1 = nullptr;
    Grid* m_grid = nullptr;
    QFrame* m_pnl1 = nullptr;  // the button panel
    QPushButton* m_btn4 = nullptr;
};

std::optional<pos::MemberPick> PickMember(pos::MemberPickerMode mode, const QString& filter, QWidget* opener);

}  // namespace syt::ui
