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

    void query();          // btn8 查询
    void showBirthdays();  // btn7 生日提醒
    void addMember();      // btn1 新增
    void modifyMember();   // btn2 修改
    void deleteMember();   // btn3 删除
    void pick();           // 会员选择
    void moneyOp(pos::MemberMoneyOpMode mode);
    void redeemGift();    // btn20 会员赠品
    void editLevels();    // btn21 会员等级
    void salesSummary();  // btn22 销售汇总
    void salesDetail();   // btn23 销售明细
    void tracking();      // btn24 会员跟踪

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
    QComboBox* m_searchField = nullptr;  // cbb2 search field
    QRadioButton* m_fuzzy = nullptr;     // rb1 模糊查询
    QRadioButton* m_exact = nullptr;     // rb2 精确查询
    QLineEdit* m_searchText = nullptr;   // cxtxtdt1
    Grid* m_grid = nullptr;
    QFrame* m_buttons = nullptr;          // pnl1 the button panel
    QPushButton* m_pickButton = nullptr;  // btn4 会员选择
};

std::optional<pos::MemberPick> PickMember(pos::MemberPickerMode mode, const QString& filter, QWidget* opener);

}  // namespace syt::ui
