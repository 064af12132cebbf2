#pragma once
// Tt_ygkq (员工考勤): employees clock in and out of three shifts with their number and
// password, overtime and leave are approved, and the three lists are queried by period.
// F7 shows the hidden 删除, which removes the focused record of the tab with a log row.
// Everything is done in core/admin/attendance.h; "now" is Now() (core/util/clock.h).

#include "core/admin/attendance.h"
#include "ui/kit/f_base_1.h"

#include <QVector>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class QTimer;

namespace syt::ui {

class DateBox;
class Grid;

class Tt_ygkq : public Tt_base_1 {
    Q_OBJECT
public:
    explicit Tt_ygkq(QWidget* parent = nullptr);

    void pickEmployee();  // btn3 the employee picker
    void clockClick(admin::Shift shift, admin::ClockDirection direction);
    void approveClick(admin::ApprovalKind kind);  // 批准加班 btn20, 批准请假 btn5
    void queryClick(admin::AttendanceList list);  // 查询 btn19, btn8, btn6
    void deleteRecord();                          // btn4 删除 (after F7)
    Grid* grid(admin::AttendanceList list) const;

protected:
    void FormShow() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    struct ListTab {
        admin::AttendanceList list;
        Grid* grid = nullptr;
        DateBox* from = nullptr;
        DateBox* to = nullptr;
        QComboBox* preset = nullptr;
        QLineEdit* employee = nullptr;
        QMenu* print = nullptr;
        // Approval tabs.
        DateBox* day = nullptr;
        QLineEdit* hours = nullptr;
        QLineEdit* reason = nullptr;
        QComboBox* approver = nullptr;
    };
    QWidget* dailyPage();
    QWidget* approvalPage(ListTab& tab, admin::ApprovalKind kind);
    QLayout* periodBar(ListTab& tab, QWidget* parent, const char* const names[]);
    void load(ListTab& tab, const ListSql& s);
    ListTab& tab(admin::AttendanceList list);
    ListTab& currentTab();
    void tabShown(int index);
    void loadShiftTimes();
    void shiftTimeChanged(admin::Shift shift, admin::ClockDirection end, QTimeEdit* box);
    void tick();
    void hideBanner();

    QVector<ListTab> m_tabs;
    QTabWidget* m_pages = nullptr;
    QComboBox* m_number = nullptr;  // cbb1
    QLabel* m_name = nullptr;       // lbl18
    QLabel* m_passwordLabel = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_delete = nullptr;  // btn4
    QLabel* m_clock = nullptr;
    QLabel* m_banner = nullptr;
    QTimer* m_timer = nullptr;
    QVector<std::pair<QTimeEdit*, QTimeEdit*>> m_shiftTimes;  // per Shift
    bool m_loadingTimes = false;
};

}  // namespace syt::ui
