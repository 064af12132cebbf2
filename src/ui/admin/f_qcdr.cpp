/*
 * Builds the opening-import screen as four tabs: goods, members and customers, each with a path
 * field, buttons and a staging grid, plus a read-only help tab. On a data tab, a chosen workbook
 * is read on a worker thread behind a cancellable progress dialog, then written to staging in one
 * call, and that tab's grid is reloaded. Staged rows can be edited (goods only), deleted one at a
 * time or voided as a whole. The ④/⑤ buttons transfer the staged rows under a wait window that
 * names each row. m_pages holds the three data pages in tab order, which currentPage depends on,
 * and successful receipt-line transfers add to m_receiptLines.
 */
#include "ui/admin/f_qcdr.h"

#include "core/admin/transfer.h"
#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/data/dbfiles.h"
#include "core/data/failurelog.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/grid_export.h"
#include "ui/kit/msg.h"
#include "ui/kit/report_print.h"
#include "ui/kit/shellrun.h"
#include "ui/kit/opener.h"
#include "ui/kit/waitwindow.h"
#include "ui/masterdata/f_goods_wh.h"

#include <QCursor>
#include <QDialog>
#include <QEventLoop>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace syt::ui {

using namespace admin;

namespace {

// Title of every yes/no question box on this screen, asked through askYes.
const QString kCaption = QStringLiteral("小提示");

QString helpText()
{
    return QStringLiteral(
        "一、商品导入\n\n"
        "    1、导入商品信息之前,先维护好分类、规格型号、等级这三项基本信息,否则会影响后期的数据查询功能\n\n"
        "    2、模板中的各项内容不要随意修改,把需要导入的内容新增或粘贴到模板中即可\n\n"
        "    3、如果模板中有空白的行,也会导入到系统中,请及时删除空白行\n");
}

// While a workbook is read: how far the reading got, and 取消 (also Esc and the close box),
// which stops it; nothing is written then.
class ImportProgress : public QDialog {
public:
    // The bar's range of 0 to 100 means m_read.progress() is taken as a percentage. The timer
    // belongs to the dialog, so it updates the bar on the GUI thread every 100 ms and stops when
    // the dialog is destroyed. The reader thread itself never touches a widget.
    ImportProgress(const QString& text, WorkbookRead& read, QWidget* parent) : QDialog(parent), m_read(read)
    {
        setObjectName(QStringLiteral("frmImportProgress"));
        setWindowTitle(QStringLiteral("期初导入"));
        setWindowModality(Qt::ApplicationModal);
        m_text = named(new QLabel(text, this), "lbl1");
        m_bar = named(new QProgressBar(this), "pb1");
        m_bar->setRange(0, 100);
        m_bar->setValue(0);
        m_cancel = PlainButton(this, "btnCancel", QStringLiteral("取消"));
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(m_cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_text);
        layout->addWidget(m_bar);
        layout->addLayout(buttons);
        setMinimumWidth(420);
        OnClick(m_cancel, [this] { reject(); });
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { m_bar->setValue(m_read.progress()); });
        timer->start(100);
    }

    // 取消, Esc and the close box all land here. None of them closes the dialog: each only asks the
    // read to stop. The dialog goes away when stageClick's loop ends after the reader thread
    // finishes. Disabling the button keeps cancel from being asked twice.
    void reject() override
    {
        m_read.cancel();
        m_cancel->setEnabled(false);
        m_text->setText(QStringLiteral("正在取消，请稍候..."));
    }

private:
    // Refers to the WorkbookRead local to stageClick. The dialog is created and destroyed inside a
    // block of that function, so the WorkbookRead outlives it.
    WorkbookRead& m_read;
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The wait window of a transfer names the row being handled.
void showRow(const QString& name)
{
    // Passed as the per-row callback to the Transfer* functions; each call replaces the wait
    // window's text with the row's name.
    ShowWait(TransferWaitText(name));
}

bool askYes(const QString& text, QWidget* parent)
{
    // True only for Yes; No or any other result of the box counts as a no.
    return Msg(text, kCaption, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, parent) == QMessageBox::Yes;
}

// Each entry gives a caption, a field, a width, and optionally a display format, a flag and an
// alignment. The money format "0.00" applies only to the two stock-limit columns.
QVector<GridColumn> goodsColumns()
{
    const QString money = QStringLiteral("0.00");
    return {{QStringLiteral("分类"), QStringLiteral("class"), 70},
            {QStringLiteral("品牌/品名"), QStringLiteral("company"), 90},
            {QStringLiteral("规格/型号"), QStringLiteral("cc"), 80},
            {QStringLiteral("厂家/产地"), QStringLiteral("spec"), 80, QString(), true},
            {QStringLiteral("色号"), QStringLiteral("jj"), 60},
            {QStringLiteral("等级"), QStringLiteral("color"), 60},
            {QStringLiteral("单位"), QStringLiteral("unit"), 40},
            {QStringLiteral("进价"), QStringLiteral("price"), 60},
            {QStringLiteral("数量"), QStringLiteral("total"), 60},
            {QStringLiteral("零售价"), QStringLiteral("lsj"), 60},
            {QStringLiteral("会员价"), QStringLiteral("hyj"), 60},
            {QStringLiteral("批发价"), QStringLiteral("pfj"), 60},
            {QStringLiteral("奖金提成"), QStringLiteral("jjtc"), 60},
            {QStringLiteral("上限"), QStringLiteral("kcsx"), 60, money},
            {QStringLiteral("下限"), QStringLiteral("kcxx"), 60, money},
            {QStringLiteral("积分"), QStringLiteral("dpjf"), 50},
            {QStringLiteral("启用积分"), QStringLiteral("dpjfqy"), 60, QStringLiteral("\"√\";\"√\";\"\""),
             false, Qt::AlignCenter},
            {QStringLiteral("货架编号"), QStringLiteral("gtbh"), 70},
            {QStringLiteral("条码"), QStringLiteral("tm"), 100},
            {QStringLiteral("自编条码"), QStringLiteral("zbtm"), 80},
            {QStringLiteral("备注"), QStringLiteral("bz"), 100}};
}

QVector<GridColumn> memberColumns()
{
    const QString money = QStringLiteral("0.00");
    const QString count = QStringLiteral("0");
    const QString day = QStringLiteral("yyyy-MM-dd");
    return {{QStringLiteral("等级"), QStringLiteral("hydj"), 60},
            {QStringLiteral("卡号"), QStringLiteral("card"), 80},
            {QStringLiteral("会员"), QStringLiteral("member"), 70},
            {QStringLiteral("性别"), QStringLiteral("sex"), 40},
            {QStringLiteral("年龄"), QStringLiteral("age"), 40},
            {QStringLiteral("消费次数"), QStringLiteral("xfcs"), 60, count},
            {QStringLiteral("积分"), QStringLiteral("jf"), 60, money},
            {QStringLiteral("已兑积分"), QStringLiteral("ydjf"), 60, money},
            {QStringLiteral("电子钱包"), QStringLiteral("dzqb"), 70, money},
            {QStringLiteral("充值次数"), QStringLiteral("czcs"), 60, count},
            {QStringLiteral("手机"), QStringLiteral("sj"), 90},
            {QStringLiteral("电话"), QStringLiteral("dh"), 80},
            {QStringLiteral("出生日期"), QStringLiteral("csrq"), 80, day},
            {QStringLiteral("身份证"), QStringLiteral("sfz"), 130},
            {QStringLiteral("地址"), QStringLiteral("address"), 120},
            {QStringLiteral("建档日期"), QStringLiteral("jdrq"), 80, day},
            {QStringLiteral("备注"), QStringLiteral("bz"), 100}};
}

QVector<GridColumn> customerColumns()
{
    return {{QStringLiteral("单位名称"), QStringLiteral("company"), 120},
            {QStringLiteral("联系人"), QStringLiteral("name"), 60},
            {QStringLiteral("地址"), QStringLiteral("address"), 120},
            {QStringLiteral("开户银行"), QStringLiteral("khh"), 80},
            {QStringLiteral("账号"), QStringLiteral("zh"), 120},
            {QStringLiteral("开户名称"), QStringLiteral("khmc"), 80},
            {QStringLiteral("税号"), QStringLiteral("sh"), 100},
            {QStringLiteral("省份"), QStringLiteral("sf"), 50},
            {QStringLiteral("办公电话"), QStringLiteral("bgdh"), 90},
            {QStringLiteral("传真电话"), QStringLiteral("czdh"), 90},
            {QStringLiteral("移动电话"), QStringLiteral("yddh"), 90},
            {QStringLiteral("住宅电话"), QStringLiteral("zzdh"), 90},
            {QStringLiteral("电邮"), QStringLiteral("email"), 100},
            {QStringLiteral("备注"), QStringLiteral("bz"), 100}};
}

// Everything that differs between the three data tabs, looked up through pageText(kind). indicator
// is the grid's indicator width. printName and designName go to AddReportTemplateMenu as its two
// report names.
struct PageText {
    QString tab;
    QVector<GridColumn> columns;
    QString footerColumn;
    int indicator;
    QString printCaption;  // "<商品导入表>打印"
    QString printFile;
    const char* printName;
    const char* designName;
};

// Only members and customers return from inside the switch. Goods, and any value outside the enum,
// falls through to the goods text below.
PageText pageText(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Members:
        return {QStringLiteral("会员导入"), memberColumns(), QStringLiteral("member"), 30, QStringLiteral("会员导入表"),
                QStringLiteral("会员导入信息"), "mni1", "mni3"};
    case ImportKind::Customers:
        return {QStringLiteral("客户导入"), customerColumns(), QStringLiteral("company"), 30, QStringLiteral("客户导入表"),
                QStringLiteral("客户导入信息"), "mni4", "mni6"};
    case ImportKind::Goods:
        break;
    }
    return {QStringLiteral("商品导入"), goodsColumns(), QStringLiteral("spec"), 40, QStringLiteral("商品导入表"),
            QStringLiteral("商品导入信息"), "N1", "N2"};
}

}  // namespace

// Tabs are added in the order goods, members, customers, help. Tab index i therefore matches
// m_pages[i], and the help tab at index 3 has no page.
Tt_qcdr::Tt_qcdr(ImportMode mode, QWidget* parent) : Tt_base_1(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("Tt_qcdr"));
    setWindowTitle(QStringLiteral("期初导入"));
    resize(960, 600);

    m_title = ScreenTitle(this, QStringLiteral("商品导入"));
    auto* tools = new QHBoxLayout;
    tools->addWidget(m_title);
    tools->addStretch(1);
    QPushButton* exportButton = PlainButton(this, "btn14", QStringLiteral("导出"));
    QPushButton* print = PlainButton(this, "btn13", QStringLiteral("打印"));
    QPushButton* calc = PlainButton(this, "btn2", QStringLiteral("计算"));
    QPushButton* help = PlainButton(this, "btn10", QStringLiteral("帮助"));
    for (QPushButton* b : {exportButton, print, calc, help})
        tools->addWidget(b);

    m_tabs = named(new QTabWidget(this), "rzpgcntrl1");
    m_tabs->setTabPosition(QTabWidget::South);
    // All three pages exist before any buildPage call, because buildPage writes widget pointers
    // into these elements through a reference. Their order must match the addTab order below.
    m_pages = {{ImportKind::Goods}, {ImportKind::Members}, {ImportKind::Customers}};
    // Object names, by index: page, template button, path button, stage button, path edit, edit
    // button, delete button, void button, grid. buildPage reads them in that order.
    static const char* const goodsNames[] = {"rztbshtTabSheet1", "btn3", "btn4", "btn11", "cxtxtdt1", "btn18", "btn19", "btn20", "cxgrd1"};
    static const char* const memberNames[] = {"rztbshtTabSheet2", "btn5", "btn7", "btn6", "cxtxtdt2", "btn24", "btn25", "btn26", "cxgrd2"};
    static const char* const customerNames[] = {"rztbshtTabSheet3", "btn12", "btn16", "btn9", "cxtxtdt3", "btn27", "btn29", "btn30", "cxgrd3"};
    // Each pair is an object name and a caption; the name also selects which transfer the button
    // runs.
    m_tabs->addTab(buildPage(m_pages[0], goodsNames,
                             {{"btn15", QStringLiteral("④导入[商品信息]")}, {"btn17", QStringLiteral("⑤导入[采购入库]")}}),
                   pageText(ImportKind::Goods).tab);
    m_tabs->addTab(buildPage(m_pages[1], memberNames, {{"btn28", QStringLiteral("④导入[会员管理]")}}),
                   pageText(ImportKind::Members).tab);
    m_tabs->addTab(buildPage(m_pages[2], customerNames, {{"btn31", QStringLiteral("④导入[客户管理]")}}),
                   pageText(ImportKind::Customers).tab);
    auto* helpPage = named(new QWidget(m_tabs), "rztbshtTabSheet4");
    auto* memo = named(new QTextEdit(helpPage), "mmo1");
    memo->setReadOnly(true);
    memo->setPlainText(helpText());
    auto* helpLayout = new QVBoxLayout(helpPage);
    helpLayout->addWidget(memo);
    m_tabs->addTab(helpPage, QStringLiteral("导入帮助"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("退出"), nullptr, CloseScreen(this)}}));

    // Export and print act on the tab shown. On the help tab currentPage is null, so both do
    // nothing.
    OnClick(exportButton, [this] {
        if (Page* p = currentPage())
            ExportGridWithDialog(*p->grid, this);
    });
    OnClick(print, [this] {
        if (Page* p = currentPage())
            p->print->popup(QCursor::pos());
    });
    OnClick(calc, [this] { StartCalculator(this); });
    OnClick(help, [this] { OpenHelp(this); });
    // Keeps the title label in step with the tab caption.
    connect(m_tabs, &QTabWidget::currentChanged, this, &Tt_qcdr::tabShown);
}

QWidget* Tt_qcdr::buildPage(Page& page, const char* const names[],
                            std::initializer_list<std::pair<const char*, QString>> transfers)
{
    const ImportKind kind = page.kind;
    const PageText text = pageText(kind);
    page.widget = named(new QWidget(m_tabs), names[0]);

    auto* top = new QHBoxLayout;
    QPushButton* templ = PlainButton(page.widget, names[1], QStringLiteral("①Exce模板"));
    QPushButton* path = PlainButton(page.widget, names[2], QStringLiteral("②Excel路径"));
    QPushButton* stage = PlainButton(page.widget, names[3], QStringLiteral("③导入草拟数据库"));
    page.path = named(new QLineEdit(page.widget), names[4]);
    page.path->setFrame(false);
    page.path->setPlaceholderText(QStringLiteral("Excel文件路径(.xls或.xlsx)"));
    for (QPushButton* b : {templ, path, stage})
        top->addWidget(b);
    top->addWidget(page.path, 1);

    auto* panel = new QVBoxLayout;
    QPushButton* edit = PlainButton(page.widget, names[5], QStringLiteral("修改(F9)"));
    QPushButton* remove = PlainButton(page.widget, names[6], QStringLiteral("删除(F10)"));
    QPushButton* scrap = PlainButton(page.widget, names[7], QStringLiteral("作废(F11)"));
    for (QPushButton* b : {edit, remove, scrap})
        panel->addWidget(b);
    panel->addSpacing(12);
    // The name is copied into a QString because the click handler outlives the initializer list.
    // Any name other than btn15, btn17 and btn28 runs transferCustomers, which is how btn31 is
    // handled.
    for (const auto& [name, caption] : transfers) {
        QPushButton* b = PlainButton(page.widget, name, caption);
        panel->addWidget(b);
        const QString n = QString::fromLatin1(name);
        OnClick(b, [this, n] {
            if (n == u"btn15")
                transferGoods();
            else if (n == u"btn17")
                transferReceiptLines();
            else if (n == u"btn28")
                transferMembers();
            else
                transferCustomers();
        });
    }
    panel->addStretch(1);

    page.grid = named(new Grid(page.widget), names[8]);
    page.grid->setColumns(text.columns);
    // A record count shown under the kind's footer column, starting as "记录:0".
    page.grid->setFooterItems({{FooterItem::Count, QString(), QStringLiteral("记录:0"), text.footerColumn}});
    page.grid->setIndicatorWidth(text.indicator);
    page.print = named(new QMenu(this), kind == ImportKind::Goods ? "pm1" : kind == ImportKind::Members ? "pm2" : "pm3");
    Grid* grid = page.grid;
    // The lambda reads the grid's rows when a report is printed, not when the menu is built, so
    // printing shows whatever is loaded at that moment.
    AddReportTemplateMenu(page.print, text.printCaption, [grid] { return GridRows(*grid); }, this,
                          QLatin1String(text.designName), QLatin1String(text.printName), text.printFile);

    auto* middle = new QHBoxLayout;
    middle->addWidget(page.grid, 1);
    middle->addLayout(panel);
    auto* col = new QVBoxLayout(page.widget);
    col->addLayout(top);
    col->addLayout(middle, 1);

    OnClick(templ, [this, kind] { templateClick(kind); });
    OnClick(path, [this, kind] { pathClick(kind); });
    OnClick(stage, [this, kind] { stageClick(kind); });
    // Every tab has a 修改 button, but only the goods tab's button does anything.
    OnClick(edit, [this, kind] {
        if (kind == ImportKind::Goods)
            editClick();
    });
    OnClick(remove, [this, kind] { deleteClick(kind); });
    OnClick(scrap, [this, kind] { voidClick(kind); });
    return page.widget;
}

Tt_qcdr::Page* Tt_qcdr::page(ImportKind kind)
{
    for (Page& p : m_pages)
        if (p.kind == kind)
            return &p;
    return nullptr;
}

// Null on the help tab (index 3 is past the three pages) and when no tab is current (index -1).
Tt_qcdr::Page* Tt_qcdr::currentPage()
{
    const int i = m_tabs->currentIndex();
    return i >= 0 && i < m_pages.size() ? &m_pages[i] : nullptr;
}

Grid* Tt_qcdr::grid(ImportKind kind) const
{
    for (const Page& p : m_pages)
        if (p.kind == kind)
            return p.grid;
    return nullptr;
}

// All three grids are reloaded on every show, not only the visible one.
void Tt_qcdr::FormShow()
{
    for (const Page& p : m_pages)
        reload(p.kind);
    tabShown(m_tabs->currentIndex());
}

void Tt_qcdr::tabShown(int index)
{
    m_title->setText(m_tabs->tabText(index));
}

// page(kind) is never null here, since each kind has a page. The current row is restored only when
// it was past the first, and it is clamped to the new last row. For example, row 5 with 3 rows
// left after the reload becomes row 2.
void Tt_qcdr::reload(ImportKind kind)
{
    Page* p = page(kind);
    const int row = p->grid->currentRowIndex();
    const ListSql s = StagingList(kind);
    p->grid->loadStatement(s.sql, s.params);
    if (row > 0)
        p->grid->setCurrentRowIndex(std::min(row, p->grid->rowCount() - 1));
}

// The base class gets the key first. F9 to F11 are reported as handled on every data tab, even
// where F9 does nothing. p points into m_pages, which is not resized after construction.
bool Tt_qcdr::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    Page* p = currentPage();
    if (!p)
        return false;
    switch (e->key()) {
    case Qt::Key_F9:
        if (p->kind == ImportKind::Goods)
            Guarded(this, [this] { editClick(); });
        return true;
    case Qt::Key_F10:
        Guarded(this, [this, p] { deleteClick(p->kind); });
        return true;
    case Qt::Key_F11:
        Guarded(this, [this, p] { voidClick(p->kind); });
        return true;
    default:
        return false;
    }
}

void Tt_qcdr::templateClick(ImportKind kind)
{
    // The template is looked up by file name under the document directory. If it is missing, the
    // full path is shown with native separators instead of opening anything.
    const QString file = AppPaths::docDir() + ImportSpecOf(kind).templateFile;
    if (!QFileInfo::exists(file)) {
        ShowMessage(QStringLiteral("找不到模板文件：") + QDir::toNativeSeparators(file), this);
        return;
    }
    OpenDocument(file, this);
}

void Tt_qcdr::pathClick(ImportKind kind)
{
    FileDialogRequest r;
    r.kind = FileDialogRequest::Open;
    r.title = QStringLiteral("请选择相应的Excel文件");
    r.filter = QStringLiteral("Excel(*.xls;*.xlsx)|*.xls;*.xlsx");
    const QString chosen = RunFileDialog(r, this);
    // A cancelled dialog returns an empty string and leaves the path field as it was.
    if (!chosen.isEmpty())
        page(kind)->path->setText(QDir::toNativeSeparators(chosen));
}

void Tt_qcdr::stageClick(ImportKind kind)
{
    // With an empty path the click does nothing, not even show a message.
    const QString path = page(kind)->path->text().trimmed();
    if (path.isEmpty())
        return;
    // Reading the open database as a workbook would drop SQLite's locks on it.
    if (IsDatabaseFile(Db::main(), path)) {
        Msg(QStringLiteral("“%1”是正在使用的数据库文件，不能导入，请选择Excel文件。").arg(QFileInfo(path).fileName()),
            QStringLiteral("警告"), QMessageBox::Warning, QMessageBox::Ok, this);
        return;
    }
    // The steps run in this order: read the workbook on a thread, tear down the progress dialog,
    // and only if nothing failed or was cancelled, write the sheet. Each step leaves state that
    // the next one checks.
    const ImportSpec& spec = ImportSpecOf(kind);
    // The workbook is read and checked on a thread of its own, without the database, while
    // the program (and any till on the same file) works on; only then are the rows written,
    // in one short transaction.
    WorkbookRead read;
    // Filled by the reader thread and read on this thread only after reader->wait() has returned.
    StagedSheet sheet;
    QString failure;
    // One line of Chinese in the box; the whole error in the log beside the database.
    auto failed = [&](const std::exception& e) {
        LogFailure(spec.failureText, e);
        failure = FailureReason(e);
    };
    {
        ImportProgress progress(spec.waitText, read, this);
        QEventLoop loop;
        std::exception_ptr readFailure;
        // An exception cannot leave the thread, so a failure is kept in readFailure and rethrown
        // on the GUI thread after the wait. A cancel surfaces as ReadCancelled and is dropped
        // here; read.cancelled() reports it afterwards.
        std::unique_ptr<QThread> reader(QThread::create([&] {
            try {
                sheet = ReadImportSheet(kind, path, read);
            } catch (const ReadCancelled&) {
            } catch (const std::exception&) {
                readFailure = std::current_exception();
            }
        }));
        // The loop lives on the GUI thread while finished is emitted from the reader, so the
        // connection is queued. A read that ends before exec() still quits the loop once it runs.
        connect(reader.get(), &QThread::finished, &loop, &QEventLoop::quit);
        reader->start();
        progress.show();
        // Runs events while the read goes on, so the progress dialog repaints, its timer fires and
        // 取消 can be pressed.
        loop.exec();
        // Waits until the thread has fully ended before sheet and readFailure are read and before
        // unique_ptr deletes the QThread.
        reader->wait();
        if (readFailure) {
            try {
                std::rethrow_exception(readFailure);
            } catch (const std::exception& e) {
                failed(e);
            }
        }
    }
    // A cancel ends the click with no message and no reload.
    if (read.cancelled())
        return;  // nothing was written
    if (failure.isEmpty()) {
        try {
            // The wait window covers only the write. It is closed before either message box
            // appears, because the guard goes out of scope at the end of the try block.
            WaitGuard wait(spec.waitText);
            WriteStagedSheet(Db::main(), sheet);
        } catch (const std::exception& e) {
            failed(e);
        }
    }
    // Success also uses the 警告 caption and the warning icon; only the text differs from the
    // failure box.
    if (failure.isEmpty())
        Msg(spec.successText, QStringLiteral("警告"), QMessageBox::Warning, QMessageBox::Ok, this);
    else
        Msg(spec.failureText + QStringLiteral("\n") + failure, QStringLiteral("警告"), QMessageBox::Warning,
            QMessageBox::Ok, this);
    // Reloads after a failure too, so the grid shows whatever staging holds now.
    reload(kind);
}

void Tt_qcdr::editClick()
{
    Page* p = page(ImportKind::Goods);
    // Nothing happens on an empty grid or without a current row; the same holds for delete.
    if (p->grid->rowCount() == 0 || p->grid->currentRowIndex() < 0)
        return;
    // The goods editor shows the staged row and saves corrections back into it.
    Tt_goods_wh editor(GoodsEditMode::ImportRow, p->grid->currentValue(QStringLiteral("ID")).toInt(), this);
    OpenModal(editor);
    reload(ImportKind::Goods);
}

void Tt_qcdr::deleteClick(ImportKind kind)
{
    Page* p = page(kind);
    if (p->grid->rowCount() == 0 || p->grid->currentRowIndex() < 0)
        return;
    // The question names the row by the kind's own name field.
    const QString name = p->grid->currentValue(StagingNameField(kind)).toString();
    if (!askYes(StagingDeleteQuestion(kind, name), this))
        return;
    DeleteStagingRow(Db::main(), kind, p->grid->currentValue(QStringLiteral("ID")).toLongLong());
    reload(kind);
}

void Tt_qcdr::voidClick(ImportKind kind)
{
    // Asks even when the grid is empty, then voids the whole kind's staging, not just the current
    // row.
    if (!askYes(VoidStagingQuestion(), this))
        return;
    VoidStaging(Db::main(), kind);
    reload(kind);
}

bool Tt_qcdr::runTransfer(const std::function<void()>& transfer, const QString& what)
{
    try {
        // The guard is declared inside the try block, so the wait window is gone before ShowError
        // shows the failure. It opens with empty text, and showRow fills it in per row.
        WaitGuard wait{QString()};  // hides the window the rows show, also on a failure
        transfer();
    } catch (const std::exception& e) {
        // The caption tells the user that nothing was imported; false lets the caller skip its
        // done message.
        ShowError(e, this, QStringLiteral("导入[%1]失败，什么也没有导入：\n").arg(what));
        return false;
    }
    return true;
}

void Tt_qcdr::transferGoods()
{
    if (!askYes(GoodsTransferQuestion(), this))
        return;
    // Both questions come before the count check. The second answer decides whether transferred
    // goods update prices.
    const bool update = askYes(GoodsPriceQuestion(), this);
    if (StagingCount(Db::main(), ImportKind::Goods) == 0)
        return;
    const bool done = runTransfer([update] { TransferStagedGoods(Db::main(), update, showRow); }, QStringLiteral("商品信息"));
    // Reloads whether or not the transfer succeeded.
    reload(ImportKind::Goods);  // the goods ids written back
    // The done text is shown only after a successful transfer that was asked to update prices.
    if (done && update)
        ShowMessage(GoodsTransferDoneText(), this);
}

void Tt_qcdr::transferReceiptLines()
{
    if (!askYes(ReceiptTransferQuestion(), this))
        return;
    if (StagingCount(Db::main(), ImportKind::Goods) == 0)
        return;
    ReceiptTransfer r;
    if (!runTransfer([&r] { r = TransferStagedReceiptLines(Db::main(), showRow); }, QStringLiteral("采购入库")))
        return;
    // Adds up across repeated clicks. For example, transfers of 3 lines and then 2 make
    // receiptLinesAdded() return 5; a failed transfer returns before this line and adds nothing.
    m_receiptLines += r.lines;
    ShowMessage(r.lines == 0 ? ReceiptTransferNothingText() : ReceiptTransferDoneText(), this);
}

void Tt_qcdr::transferMembers()
{
    // The count is checked only after a Yes; an empty staging list then ends silently.
    if (!askYes(MemberTransferQuestion(), this) || StagingCount(Db::main(), ImportKind::Members) == 0)
        return;
    if (runTransfer([] { TransferStagedMembers(Db::main(), showRow); }, QStringLiteral("会员管理")))
        ShowMessage(MemberTransferDoneText(), this);
}

void Tt_qcdr::transferCustomers()
{
    if (!askYes(CustomerTransferQuestion(), this) || StagingCount(Db::main(), ImportKind::Customers) == 0)
        return;
    if (runTransfer([] { TransferStagedCustomers(Db::main(), showRow); }, QStringLiteral("客户管理")))
        ShowMessage(CustomerTransferDoneText(), this);
}

}  // namespace syt::ui
