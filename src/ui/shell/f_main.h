#pragma once
// Tt_main: the main window. Menu bar, tool bar, left panel, dashboard, right panel, the
// six status panels with the clock, the caption from config.ini and the close question.
//
// Menu entries come from a table: addMenuEntries({{"[A]系统维护", "备份恢复", "N107Click",
// "备份恢复", [this] { N107Click(); }}}). An entry with a right runs the right check first
// (setRightCheck); without a check installed it runs directly. Tool bar buttons run an
// entry or a function. The status panels show the Session (core/shell/session.h): set it,
// then call showSession() (the clock refreshes them every second as well). While the
// program's server connection is lost, the database panel says so until it is mended.

#include <QHash>
#include <QMainWindow>
#include <QVector>
#include <functional>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;

class QDate;

namespace syt {
class Db;
}

namespace syt::ui {

class Grid;

class Tt_main : public QMainWindow {
    Q_OBJECT
public:
    explicit Tt_main(QWidget* parent = nullptr);
    ~Tt_main() override;

    // The main window while it exists, else nullptr.
    static Tt_main* instance();

    static QString AppVersionText();  // " Ver 1.7.0"
    static QString AppVersionCode();  // "170"
    static QString productTitle();    // "澄岫石韵通"
    static QString defaultFirmName(); // "您的单位名称"
    static QString supportLine();     // status panel 4
    static QString makerPage();       // the maker's web page
    static QString messagePage();     // its message page

    struct MenuEntry {
        QString top;      // "[A]系统维护"
        QString caption;  // empty: a separator
        QString handler;  // "N107Click"; the action's objectName is "N107"
        QString right;    // tested before run; empty: none
        std::function<void()> run;  // empty: an entry that does nothing
    };
    static QStringList topCaptions();  // the seven top items in order
    void addMenuEntries(const QVector<MenuEntry>& entries);
    // Removes every entry below the seven top items.
    void clearMenuEntries();
    QAction* entryAction(const QString& handler) const;
    // Runs an entry as its menu item does (right check included); false when there is no
    // such entry or the check refused.
    bool runEntry(const QString& handler);
    // (handler, right) -> whether the operator may run it; the check shows its refusal.
    using RightCheck = std::function<bool(const QString& handler, const QString& right)>;
    void setRightCheck(RightCheck check);

    // Tool bar tlb1.
    QAction* addToolButton(const QString& name, const QString& caption, std::function<void()> run);
    void addToolSeparator();
    void clearToolBar();

    // Runs inside FormShow, where the login dialog opens (step 4). Returns the hook it
    // replaces.
    using LoginHook = std::function<void(Tt_main&)>;
    static LoginHook setLoginHook(LoginHook hook);

    // Status panels 0-5.
    void setPanelText(int panel, const QString& text);
    QString panelText(int panel) const;
    // Panels 0, 1, 3, 4 from Session::current() once someone has logged in.
    void showSession();

    // Closes without the question (after a restore the program must end).
    void quitWithoutQuestion();

    // The help panel: the box of a screen key (FindHelpBox, core/shell/helpboxes.h) with its
    // tips, filling the panel in front of the fixed box; hidden again when the last open
    // screen that showed it closes. A key without a box shows nothing.
    void showHelpBox(const QString& screenKey, bool visible);
    // The hook main() installs (Tt_base_1::SetHelpHook); it reaches the main window while
    // one exists.
    static std::function<void(const QString&, bool)> screenHelpHook();

    // The start-up reminders: today's schedule, goods at or below their lower limit and
    // members whose birthday is today or in the next two days, into the reminder grids.
    // A query that fails leaves its grid empty and is named in the panel; it never stops
    // the login. The login runs it (SetStartupReminders).
    void loadReminders(Db& db, const QDate& today);

public Q_SLOTS:
    void logIn();           // N100 用户登录: show the window again, which runs FormShow
    void backupRestore();   // N107 备份恢复
    void openCalculator();  // N604 计算器
    void openNotepad();     // N605 记事本
    void quitProgram();     // N607 退出系统
    void leaveMessage();    // N608 在线留言
    void openWebsite();     // N610 官方网站
    void showAbout();       // N612 关于系统
    void showClock();       // tmr2 the clock
    // The area buttons: each shows its shortcut and query buttons (ui/shell/dashboard.h).
    void purchaseArea();     // btn10 采购业务
    void salesArea();        // btn11 销售业务
    void storageArea();      // btn12 仓储业务
    void queryArea();        // btn50 统计查询
    void maintenanceArea();  // btn24 系统维护

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormShow();
    // The caption: the firm name, "-" and the product; again whenever 基础设置 saves one.
    void showFirm();
    void neutralState();
    void showArea(int view);
    void buildDashboardButtons();
    void fitHelpPanel();
    void startupAlarmClicked(bool checked);  // chk1
    void buildCentre();
    QMenu* topMenu(const QString& caption) const;

    QToolBar* m_toolBar = nullptr;  // tlb1
    QVector<QLabel*> m_panels;
    QTimer* m_clockTimer = nullptr;       // tmr2
    QFrame* m_areaPanel = nullptr;        // pnl1 the area buttons
    QFrame* m_queryPanel = nullptr;       // pnl2 查询及报表
    QFrame* m_helpPanel = nullptr;        // pnl3
    QFrame* m_remindersPanel = nullptr;   // pnl4
    QFrame* m_switchBar = nullptr;        // pnl5
    QFrame* m_reportsPanel = nullptr;     // pnl6
    QFrame* m_dashboard = nullptr;        // pnl8
    QCheckBox* m_startupAlarm = nullptr;  // chk1 开机报警提醒
    QWidget* m_fixedHelpBox = nullptr;
    QHash<QString, int> m_helpShows;  // per box: the open screens that showed it
    QLabel* m_reminderNote = nullptr;
    QVector<QMenu*> m_tops;
    QVector<MenuEntry> m_entries;
    RightCheck m_rightCheck;
    bool m_quitting = false;
};

}  // namespace syt::ui
