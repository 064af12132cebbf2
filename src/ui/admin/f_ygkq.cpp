/*
 * Builds and runs the 员工考勤 screen: a toolbar, a number/password row, three tabs (daily clocking,
 * overtime, leave) and a red banner. Each tab has a Grid and a period query bar. m_tabs holds one
 * ListTab per tab; the page builders fill the ListTab they are handed, and the button handlers
 * find it again through tab() or currentTab(). FormShow refills the employee lists, resets and
 * loads every tab, reads the shift times and starts a one-second clock that FormClose stops.
 * Clocking, approving and deleting call core/admin functions and then reload the affected grid.
 */
#include "ui/admin/f_ygkq.h"

#include "core/masterdata/employees.h"
#include "core/reportdef/periods.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "ui/kit/datebox.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/grid_export.h"
#include "ui/kit/msg.h"
#include "ui/kit/numberbox.h"
#include "ui/kit/report_print.h"
#include "ui/kit/screens.h"
#include "ui/kit/shellrun.h"

#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace syt::ui {

using namespace admin;

namespace {

const QString kCaption = QStringLiteral("温馨提示");

// Together with endOf, turns the date boxes into inclusive query bounds. A day D becomes D
// 00:00:00 through D 23:59:59, so a range whose ends are the same day still covers that whole day.
QDateTime startOf(const DateBox* d)
{
    return QDateTime(d->date(), QTime(0, 0));
}

QDateTime endOf(const DateBox* d)
{
    return QDateTime(d->date(), QTime(23, 59, 59));
}

// Shift boxes show seconds, so shift times are edited and stored to the second.
QTimeEdit* shiftBox(QWidget* parent, const char* name)
{
    auto* t = named(new QTimeEdit(parent), name);
    t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return t;
}

QLineEdit* box(QWidget* parent, const char* name)
{
    return named(new QLineEdit(parent), name);
}

}  // namespace

Tt_ygkq::Tt_ygkq(QWidget* parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("Tt_ygkq"));
    setWindowTitle(QStringLiteral("员工考勤"));
    resize(960, 620);

    auto* tools = new QHBoxLayout;
    tools->addWidget(ScreenTitle(this, QStringLiteral("员工考勤")));
    tools->addStretch(1);
    m_delete = PlainButton(this, "btn4", QStringLiteral("删除"));
    QPushButton* exportButton = PlainButton(this, "btn14", QStringLiteral("导出"));
    QPushButton* print = PlainButton(this, "btn13", QStringLiteral("打印"));
    QPushButton* calc = PlainButton(this, "btn2", QStringLiteral("计算"));
    QPushButton* help = PlainButton(this, "btn10", QStringLiteral("帮助"));
    for (QPushButton* b : {m_delete, exportButton, print, calc, help})
        tools->addWidget(b);

    auto* who = new QHBoxLayout;
    m_number = named(new QComboBox(this), "cbb1");
    m_number->setEditable(true);
    m_number->setMinimumWidth(120);
    QPushButton* pick = PlainButton(this, "btn3", QStringLiteral("..."));
    pick->setToolTip(QStringLiteral("选择考勤员工"));
    pick->setMaximumWidth(30);
    m_name = named(new QLabel(this), "lbl18");
    m_name->setMinimumWidth(100);
    m_passwordLabel = new QLabel(QStringLiteral("密码"), this);
    m_password = box(this, "cxtxtdt1");
    m_password->setEchoMode(QLineEdit::Password);
    who->addWidget(new QLabel(QStringLiteral("编号"), this));
    who->addWidget(m_number);
    who->addWidget(pick);
    who->addWidget(m_name);
    who->addWidget(m_passwordLabel);
    who->addWidget(m_password);
    who->addStretch(1);

    // tab() and grid() index m_tabs by int(list), and currentTab() indexes it by the page index.
    // This order must therefore match both the AttendanceList values and the tab order built
    // below. m_tabs is not resized after this, so the references passed to the page builders stay
    // valid.
    m_tabs = {{AttendanceList::Daily}, {AttendanceList::Overtime}, {AttendanceList::Leave}};
    // m_pages must exist before the pages are built, because each page is created as its child.
    m_pages = named(new QTabWidget(this), "rzpgcntrl1");
    m_pages->setTabPosition(QTabWidget::South);
    m_pages->addTab(dailyPage(), QStringLiteral("日常考勤"));
    m_pages->addTab(approvalPage(m_tabs[1], ApprovalKind::Overtime), QStringLiteral("加班管理"));
    m_pages->addTab(approvalPage(m_tabs[2], ApprovalKind::Leave), QStringLiteral("请假管理"));

    m_banner = named(new QLabel(this), "lbl21");
    m_banner->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(who);
    layout->addWidget(m_pages, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_banner);
    bottom->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("退出"), nullptr, CloseScreen(this)}}), 1);
    layout->addLayout(bottom);

    // Started by FormShow and stopped by FormClose. Each timeout only refreshes the clock label.
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmr1"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &Tt_ygkq::tick);

    OnClick(pick, [this] { pickEmployee(); });
    OnClick(m_delete, [this] { deleteRecord(); });
    // Export and print act on whichever tab is showing.
    OnClick(exportButton, [this] { ExportGridWithDialog(*currentTab().grid, this); });
    OnClick(print, [this] { currentTab().print->popup(QCursor::pos()); });
    OnClick(calc, [this] { StartCalculator(this); });
    OnClick(help, [this] { OpenHelp(this); });
    connect(m_pages, &QTabWidget::currentChanged, this, &Tt_ygkq::tabShown);
}

// names gives, in order, the object names of the from box, the to box, the preset combo, the
// employee box and the query button, so it must hold five entries.
QLayout* Tt_ygkq::periodBar(ListTab& t, QWidget* parent, const char* const names[])
{
    auto* bar = new QHBoxLayout;
    t.from = named(new DateBox(parent), names[0]);
    t.to = named(new DateBox(parent), names[1]);
    t.preset = named(new QComboBox(parent), names[2]);
    t.preset->addItems(reports::PeriodPresetNames());
    t.employee = box(parent, names[3]);
    t.employee->setPlaceholderText(QStringLiteral("请输入员工编号"));
    t.employee->setToolTip(QStringLiteral("请输入员工编号"));
    QPushButton* query = PlainButton(parent, names[4], QStringLiteral("查询"));
    bar->addWidget(new QLabel(QStringLiteral("起始"), parent));
    bar->addWidget(t.from);
    bar->addWidget(new QLabel(QStringLiteral("终止"), parent));
    bar->addWidget(t.to);
    bar->addWidget(new QLabel(QStringLiteral("时间段"), parent));
    bar->addWidget(t.preset);
    bar->addWidget(new QLabel(QStringLiteral("员工编号"), parent));
    bar->addWidget(t.employee);
    bar->addWidget(query);
    // The handlers capture the list value, not the ListTab reference, and look the tab up again
    // when they run.
    const AttendanceList list = t.list;
    OnClick(query, [this, list] { queryClick(list); });
    // Choosing a preset only rewrites the two date boxes from the preset index, the current time
    // and the present range. The grid is not reloaded until 查询 is clicked.
    connect(t.preset, &QComboBox::activated, this, [this, list](int index) {
        ListTab& lt = tab(list);
        const reports::Period p = reports::ApplyPeriodPreset(index, Now(), {startOf(lt.from), endOf(lt.to)});
        lt.from->setDate(p.start.date());
        lt.to->setDate(p.end.date());
    });
    return bar;
}

QWidget* Tt_ygkq::dailyPage()
{
    ListTab& t = m_tabs[0];
    auto* page = named(new QWidget(m_pages), "rztbshtTabSheet1");
    auto* shifts = new QGridLayout;
    const struct {
        Shift shift;
        const char* caption;
        const char* start;
        const char* end;
        const char* in;
        const char* out;
    } rows[] = {{Shift::Early, "早班从", "dtp1", "dtp2", "btn25", "btn26"},
                {Shift::Middle, "中班从", "dtp13", "dtp14", "btn24", "btn29"},
                {Shift::Late, "晚班从", "dtp3", "dtp4", "btn27", "btn28"}};
    // Indexed by int(row.shift), so the three Shift values must be 0, 1 and 2.
    m_shiftTimes.resize(3);
    int r = 0;
    for (const auto& row : rows) {
        const ShiftInfo& info = ShiftInfoOf(row.shift);
        QTimeEdit* start = shiftBox(page, row.start);
        QTimeEdit* end = shiftBox(page, row.end);
        m_shiftTimes[int(row.shift)] = {start, end};
        QPushButton* in = PlainButton(page, row.in, info.inButton);
        QPushButton* out = PlainButton(page, row.out, info.outButton);
        in->setMinimumHeight(30);
        out->setMinimumHeight(30);
        shifts->addWidget(new QLabel(QString::fromUtf8(row.caption), page), r, 0);
        shifts->addWidget(start, r, 1);
        shifts->addWidget(new QLabel(QStringLiteral("至"), page), r, 2);
        shifts->addWidget(end, r, 3);
        shifts->addWidget(in, r, 4);
        shifts->addWidget(out, r, 5);
        const Shift s = row.shift;
        OnClick(in, [this, s] { clockClick(s, ClockDirection::In); });
        OnClick(out, [this, s] { clockClick(s, ClockDirection::Out); });
        // timeChanged also fires when loadShiftTimes fills the boxes; shiftTimeChanged ignores
        // those changes through m_loadingTimes.
        connect(start, &QTimeEdit::timeChanged, this, [this, s, start] { shiftTimeChanged(s, ClockDirection::In, start); });
        connect(end, &QTimeEdit::timeChanged, this, [this, s, end] { shiftTimeChanged(s, ClockDirection::Out, end); });
        ++r;
    }
    shifts->setColumnStretch(6, 1);

    t.grid = named(new Grid(page), "cxgrd1");
    const QString whole = QStringLiteral("0");
    t.grid->setColumns({{QStringLiteral("工作日期"), QStringLiteral("gzrq"), 80, QStringLiteral("yyyy-MM-dd")},
                        {QStringLiteral("编号"), QStringLiteral("userbh"), 60},
                        {QStringLiteral("员工"), QStringLiteral("name"), 70},
                        {QStringLiteral("早班上班"), QStringLiteral("swsb"), 70},
                        {QStringLiteral("早班下班"), QStringLiteral("swxb"), 70},
                        {QStringLiteral("中午上班"), QStringLiteral("zwsb"), 70},
                        {QStringLiteral("中午下班"), QStringLiteral("zwxb"), 70},
                        {QStringLiteral("下午上班"), QStringLiteral("xwsb"), 70},
                        {QStringLiteral("下午下班"), QStringLiteral("xwxb"), 70},
                        {QStringLiteral("迟到"), QStringLiteral("cd"), 50, whole},
                        {QStringLiteral("早退"), QStringLiteral("zt"), 50, whole}});
    // The footer counts rows under the gzrq column and totals the late (cd) and early-leave (zt)
    // columns.
    t.grid->setFooterItems({{FooterItem::Count, QString(), whole, QStringLiteral("gzrq")},
                            {FooterItem::Sum, QStringLiteral("cd"), whole, QStringLiteral("cd")},
                            {FooterItem::Sum, QStringLiteral("zt"), whole, QStringLiteral("zt")}});
    t.print = named(new QMenu(this), "pm1");
    Grid* g = t.grid;
    AddReportTemplateMenu(t.print, QStringLiteral("员工考勤"), [g] { return GridRows(*g); }, this,
                          QStringLiteral("mniN1"), QStringLiteral("mniN3"));

    static const char* const names[] = {"dtp5", "dtp6", "cbb9", "cxtxtdt2", "btn19"};
    QLayout* period = periodBar(t, page, names);
    m_clock = named(new QLabel(page), "lbl20");
    m_clock->setMinimumWidth(220);
    // This cast holds because periodBar always builds a QHBoxLayout.
    static_cast<QHBoxLayout*>(period)->addStretch(1);
    static_cast<QHBoxLayout*>(period)->addWidget(m_clock);

    auto* col = new QVBoxLayout(page);
    col->addLayout(shifts);
    col->addWidget(t.grid, 1);
    col->addLayout(period);
    return page;
}

// Builds the overtime page or the leave page. The kind only chooses object names, captions and the
// hours/reason field names; the layout is the same. Only this builder sets day, hours, reason and
// approver, and FormShow uses a non-null day to tell approval tabs apart.
QWidget* Tt_ygkq::approvalPage(ListTab& t, ApprovalKind kind)
{
    const bool overtime = kind == ApprovalKind::Overtime;
    auto* page = named(new QWidget(m_pages), overtime ? "rztbshtTabSheet2" : "rztbshtTabSheet3");
    auto* entry = new QHBoxLayout;
    t.day = named(new DateBox(page), overtime ? "dtp9" : "dtp10");
    t.hours = new NumberBox(page, overtime ? "cxtxtdt5" : "cxtxtdt7", NumberRule::Amount());
    t.hours->setMaximumWidth(70);
    t.reason = box(page, overtime ? "cxtxtdt6" : "cxtxtdt8");
    t.approver = named(new QComboBox(page), overtime ? "cbb2" : "cbb3");
    t.approver->setEditable(true);
    t.approver->setMinimumWidth(100);
    QPushButton* approve = PlainButton(page, overtime ? "btn20" : "btn5",
                                       overtime ? QStringLiteral("批准加班") : QStringLiteral("批准请假"));
    entry->addWidget(new QLabel(overtime ? QStringLiteral("加班日期") : QStringLiteral("请假日期"), page));
    entry->addWidget(t.day);
    entry->addWidget(new QLabel(overtime ? QStringLiteral("加班时间") : QStringLiteral("请假时间"), page));
    entry->addWidget(t.hours);
    entry->addWidget(new QLabel(QStringLiteral("小时"), page));
    entry->addWidget(new QLabel(overtime ? QStringLiteral("加班原因") : QStringLiteral("请假原因"), page));
    entry->addWidget(t.reason, 1);
    entry->addWidget(new QLabel(QStringLiteral("批准人"), page));
    entry->addWidget(t.approver);
    entry->addWidget(approve);
    OnClick(approve, [this, kind] { approveClick(kind); });

    t.grid = named(new Grid(page), overtime ? "cxgrd2" : "cxgrd3");
    t.grid->setColumns({{overtime ? QStringLiteral("加班日期") : QStringLiteral("请假日期"), QStringLiteral("gzrq"), 80,
                         QStringLiteral("yyyy-MM-dd")},
                        {QStringLiteral("编号"), QStringLiteral("userbh"), 60},
                        {QStringLiteral("员工"), QStringLiteral("name"), 70},
                        {overtime ? QStringLiteral("加班时间(H)") : QStringLiteral("请假时间(H)"),
                         overtime ? QStringLiteral("jbsj") : QStringLiteral("qjsj"), 80},
                        {overtime ? QStringLiteral("加班原因") : QStringLiteral("请假原因"),
                         overtime ? QStringLiteral("jbyy") : QStringLiteral("qjyy"), 200},
                        {QStringLiteral("批准人"), QStringLiteral("pzr"), 70}});
    t.grid->setFooterItems({{FooterItem::Count, QString(), QStringLiteral("0"), QStringLiteral("gzrq")}});
    t.print = named(new QMenu(this), overtime ? "pm2" : "pm3");
    Grid* g = t.grid;
    AddReportTemplateMenu(t.print, overtime ? QStringLiteral("加班报表") : QStringLiteral("请假报表"),
                          [g] { return GridRows(*g); }, this, overtime ? QStringLiteral("mni1") : QStringLiteral("mni4"),
                          overtime ? QStringLiteral("mni3") : QStringLiteral("mni6"));

    static const char* const overtimeNames[] = {"dtp7", "dtp8", "cbb10", "cxtxtdt3", "btn8"};
    static const char* const leaveNames[] = {"dtp11", "dtp12", "cbb8", "cxtxtdt4", "btn6"};
    QLayout* period = periodBar(t, page, overtime ? overtimeNames : leaveNames);
    static_cast<QHBoxLayout*>(period)->addStretch(1);

    auto* col = new QVBoxLayout(page);
    col->addLayout(entry);
    col->addWidget(t.grid, 1);
    col->addLayout(period);
    return page;
}

Tt_ygkq::ListTab& Tt_ygkq::tab(AttendanceList list)
{
    return m_tabs[int(list)];
}

Tt_ygkq::ListTab& Tt_ygkq::currentTab()
{
    // When there are no pages, currentIndex() is -1; the clamp turns it into 0, so a ListTab is
    // always returned.
    return m_tabs[std::clamp(m_pages->currentIndex(), 0, int(m_tabs.size()) - 1)];
}

Grid* Tt_ygkq::grid(AttendanceList list) const
{
    return m_tabs[int(list)].grid;
}

void Tt_ygkq::FormShow()
{
    // The delete button is hidden again on every show, so F7 must be pressed again after each
    // show.
    m_delete->hide();
    m_banner->hide();
    const QDate today = Now().date();
    {
        // The typed number is kept across the refill. The blocker stops the clear and refill from
        // emitting change signals.
        const QString number = m_number->currentText();
        const QSignalBlocker block(m_number);
        m_number->clear();
        m_number->addItems(EmployeeNumbers(Db::main()));
        m_number->setEditText(number);
    }
    for (ListTab& t : m_tabs) {
        // Every tab is reset to a custom period from seven days before today through today, which
        // is eight calendar days, and is loaded with no employee filter.
        t.preset->setCurrentIndex(reports::PresetCustom);
        t.from->setDate(today.addDays(-7));
        t.to->setDate(today);
        // Only approval tabs have a day box. Their approver list is refilled with employee names
        // and left blank.
        if (t.day) {
            t.day->setDate(today);
            t.approver->clear();
            t.approver->addItems(EmployeeNames(Db::main()));
            t.approver->setEditText(QString());
        }
        load(t, AttendanceListSql(t.list, startOf(t.from), endOf(t.to), QString()));
    }
    // tick() runs before the timer starts, so the clock label is filled at once instead of one
    // second later.
    loadShiftTimes();
    tabShown(m_pages->currentIndex());
    tick();
    m_timer->start();
}

void Tt_ygkq::FormClose()
{
    m_timer->stop();
}

void Tt_ygkq::loadShiftTimes()
{
    // Keeps shiftTimeChanged from storing the values just read back while the boxes are being
    // filled.
    m_loadingTimes = true;
    for (const ShiftInfo& s : Shifts()) {
        const ShiftTimes t = LoadShiftTimes(s.shift);
        m_shiftTimes[int(s.shift)].first->setTime(t.start);
        m_shiftTimes[int(s.shift)].second->setTime(t.end);
    }
    m_loadingTimes = false;
}

// Each change the user makes is stored at once, one end of one shift per call. end is In for a
// start box and Out for an end box.
void Tt_ygkq::shiftTimeChanged(Shift shift, ClockDirection end, QTimeEdit* box)
{
    if (m_loadingTimes)
        return;
    Guarded(this, [&] { StoreShiftTime(shift, end, box->time()); });
}

// The password row is shown only on the daily tab, since only clocking checks the password.
void Tt_ygkq::tabShown(int index)
{
    const bool daily = index == 0;
    m_passwordLabel->setVisible(daily);
    m_password->setVisible(daily);
    if (daily)
        m_password->setFocus();
}

void Tt_ygkq::tick()
{
    m_clock->setText(QStringLiteral("当前时间是：") + Now().toString(QStringLiteral("yyyy-MM-dd H:mm:ss")));
}

void Tt_ygkq::hideBanner()
{
    m_banner->hide();
}

bool Tt_ygkq::FormKeyDown(QKeyEvent* e)
{
    // The base class gets the key first. F7 then reveals 删除, which stays visible until the next
    // FormShow.
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (e->key() == Qt::Key_F7) {
        m_delete->show();
        return true;
    }
    return false;
}

void Tt_ygkq::load(ListTab& t, const ListSql& s)
{
    t.grid->loadStatement(s.sql, s.params);
}

void Tt_ygkq::pickEmployee()
{
    // The employee list hands back the name; names are unique, so it gives the number.
    const std::optional<QString> name =
        PickEmployeeName(int(EmployeePickerMode::Attendance), this);
    // A cancelled pick leaves the number, name and banner as they were.
    if (!name)
        return;
    m_number->setEditText(EmployeeNumberOfName(Db::main(), *name));
    m_name->setText(*name);
    m_banner->setText(AttendanceNotice(*name));
    m_banner->show();
}

// Checks the number and password first, asks for confirmation second, and records the punch last.
// A wrong password clears the field, and nothing is recorded.
void Tt_ygkq::clockClick(Shift shift, ClockDirection direction)
{
    const ClockTexts texts = ClockTextsOf(shift, direction);
    const std::optional<AttendanceUser> user =
        CheckAttendanceUser(Db::main(), m_number->currentText(), m_password->text());
    if (!user) {
        Msg(WrongPasswordText(), kCaption, QMessageBox::Warning, QMessageBox::Ok, this);
        m_password->clear();
        m_password->setFocus();
        return;
    }
    if (Msg(texts.confirm, kCaption, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
        return;
    // Once the punch is confirmed, this guard hides the banner on every way out of the function,
    // including AlreadyRecorded and exceptions.
    struct BannerOff {
        Tt_ygkq* s;
        ~BannerOff() { s->hideBanner(); }
    } bannerOff{this};
    const std::pair<QTimeEdit*, QTimeEdit*>& boxes = m_shiftTimes[int(shift)];
    // The punch uses the shift times shown in the boxes, not ones read again from storage.
    const ShiftTimes times{boxes.first->time(), boxes.second->time()};
    if (Clock(Db::main(), *user, shift, direction, times, Now()) == ClockResult::AlreadyRecorded) {
        Msg(texts.recorded, kCaption, QMessageBox::Information, QMessageBox::Ok, this);
        // When the punch is already recorded, the password is cleared but focus is not reset.
        m_password->clear();
        return;
    }
    ListTab& t = tab(AttendanceList::Daily);
    // After a punch, the daily grid is reloaded over its current period with no employee filter,
    // even if one is typed.
    load(t, AttendanceListSql(AttendanceList::Daily, startOf(t.from), endOf(t.to), QString()));
    m_password->clear();
    m_password->setFocus();
    // Some shift/direction pairs have no success text; those succeed without a message.
    if (!texts.success.isEmpty())
        Msg(texts.success, kCaption, QMessageBox::Information, QMessageBox::Ok, this);
}

void Tt_ygkq::approveClick(ApprovalKind kind)
{
    ListTab& t = tab(kind == ApprovalKind::Overtime ? AttendanceList::Overtime : AttendanceList::Leave);
    const ApprovalResult r = Approve(Db::main(), {kind, m_number->currentText(), t.day->date(), t.hours->text(),
                                                  t.reason->text(), t.approver->currentText()});
    // Each rejection shows Approve's message and moves focus to the field it concerns. Nothing is
    // reloaded.
    switch (r.status) {
    case ApprovalResult::MissingApprover:
        Msg(r.message, kCaption, QMessageBox::Warning, QMessageBox::Ok, this);
        t.approver->setFocus();
        return;
    case ApprovalResult::BadHours:
        Msg(r.message, kCaption, QMessageBox::Warning, QMessageBox::Ok, this);
        t.hours->setFocus();
        return;
    case ApprovalResult::UnknownEmployee:
        Msg(r.message, kCaption, QMessageBox::Warning, QMessageBox::Ok, this);
        m_number->setFocus();
        return;
    case ApprovalResult::Saved:
        break;
    }
    // After saving, the tab reloads through AttendanceListAll, not through its period bar, so the
    // shown range may differ from the date boxes.
    load(t, AttendanceListAll(t.list));
    t.reason->setFocus();
    hideBanner();
}

void Tt_ygkq::queryClick(AttendanceList list)
{
    ListTab& t = tab(list);
    // The only reload that applies the tab's employee filter text.
    load(t, AttendanceListSql(list, startOf(t.from), endOf(t.to), t.employee->text()));
}

void Tt_ygkq::deleteRecord()
{
    ListTab& t = currentTab();
    // Does nothing when the grid is empty or has no current row.
    if (t.grid->rowCount() == 0 || t.grid->currentRowIndex() < 0)
        return;
    if (Msg(DeleteQuestion(t.list), QStringLiteral("小提示"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
            this) != QMessageBox::Yes)
        return;
    // The record is found by the row's ID value. The delete call also receives the session user
    // and the current time.
    const qint64 id = t.grid->currentValue(QStringLiteral("ID")).toLongLong();
    DeleteAttendanceRecord(Db::main(), t.list, id, Session::current().userid, Now());
    // Reloads with the tab's period and employee filter as they are now.
    queryClick(t.list);
}

}  // namespace syt::ui
