#include "ui/pos/f_sale_ls_th.h"

#include "core/data/inifile.h"
#include "core/documents/lineedit.h"
#include "core/masterdata/codetree.h"
#include "core/masterdata/employees.h"
#include "core/masterdata/goodslist.h"
#include "core/masterdata/pricestrategy.h"
#include "core/pos/members.h"
#include "core/pos/receipt.h"
#include "core/pos/retail_return.h"
#include "core/posting/posting.h"
#include "core/posting/worktable.h"
#include "core/shell/rights.h"
#include "core/shell/session.h"
#include "devices/printer.h"
#include "ui/documents/f_xg.h"
#include "ui/kit/datebox.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/numberbox.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/reportwindow.h"
#include "ui/kit/rightcheck.h"
#include "ui/kit/screens.h"
#include "ui/kit/searchmode.h"
#include "ui/masterdata/f_flwh.h"
#include "ui/masterdata/f_goods_info.h"
#include "ui/masterdata/f_price_cl.h"
#include "ui/pos/f_member.h"
#include "ui/pos/member_ui.h"
#include "ui/pos/pos_screen.h"
#include "ui/kit/receipt_print.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace syt::ui {

using namespace pos;
using posting::WorkTable;

namespace {

const QString kHelpBox = QStringLiteral("POS零售退回(主要针对零售客户)");
const QString kSale = QStringLiteral("SALE");
const QString kAsk = QStringLiteral("小提示");
// The search mode is remembered in [SALE] THCHAXUN; 按[代号]精确查询 takes digits only.
const SearchModeSetting kSearch{.section = QStringLiteral("SALE"), .key = QStringLiteral("THCHAXUN"), .digitsItem = 4};

// The search modes of the code box, in the order of the goods picker's entries.
const QStringList& searchModes()
{
    static const QStringList modes = {QStringLiteral("按[条码]精确查询"), QStringLiteral("按[拼音码]模糊查询"),
                                      QStringLiteral("按[品牌品名]模糊查询"), QStringLiteral("按[自编码]精确查询"),
                                      QStringLiteral("按[代号]精确查询")};
    return modes;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = named(new QPushButton(caption, parent), name);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

Tt_sale_ls_th::Tt_sale_ls_th(QWidget* parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_sale_ls_th"));
    setWindowTitle(QStringLiteral("POS零售退回单"));
    resize(1000, 640);

    auto* title = named(new QLabel(QStringLiteral("POS零售退回单"), this), "lbl1");
    QFont big = title->font();
    big.setPixelSize(22);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: #a0322b;"));

    // Header: member, strategy, warehouse, date, salesperson.
    auto* header = named(new QFrame(this), "pnl1");
    header->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(header);
    g->setContentsMargins(6, 4, 6, 4);
    auto box = [header](const char* name, int width) {
        auto* b = named(new QLineEdit(header), name);
        b->setMinimumWidth(width);
        return b;
    };
    m_cxtxtdt1 = box("cxtxtdt1", 100);
    m_cxclcdt3 = ShownOnly(box("cxclcdt3", 60));
    m_cxtxtdt6 = ShownOnly(box("cxtxtdt6", 70));
    m_cxtxtdt7 = ShownOnly(box("cxtxtdt7", 100));
    m_cxclcdt4 = ShownOnly(box("cxclcdt4", 50));
    m_cxtxtdt3 = box("cxtxtdt3", 100);
    m_cbb2 = box("cbb2", 100);
    m_cxtxtdt5 = box("cxtxtdt5", 90);
    m_cxdtdt1 = named(new DateBox(header), "cxdtdt1");
    for (QLineEdit* b : {m_cxtxtdt1, m_cxtxtdt3, m_cbb2, m_cxtxtdt5})
        b->setContextMenuPolicy(Qt::NoContextMenu);  // filled by their pickers only
    QPushButton* btn2 = PosPickerButton(header, "btn2", QStringLiteral("选择会员"));
    QPushButton* btn3 = PosPickerButton(header, "btn3", QStringLiteral("选择零售策略"));
    QPushButton* btn5 = PosPickerButton(header, "btn5", QStringLiteral("查询仓库信息"));
    QPushButton* btn9 = PosPickerButton(header, "btn9", QStringLiteral("选择销售员"));
    OnClick(btn2, [this] { btn2Click(); });
    OnClick(btn3, [this] { btn3Click(); });
    OnClick(btn5, [this] { btn5Click(); });
    OnClick(btn9, [this] { btn9Click(); });
    connect(m_cxtxtdt1, &QLineEdit::textChanged, this, [this] { memberTextChanged(); });
    const struct {
        const char* caption;
        QWidget* w;
        int row;
    } cells[] = {{"会员", WithPosPickerButton(header, m_cxtxtdt1, btn2), 0}, {"积分", m_cxclcdt3, 0}, {"等级", m_cxtxtdt6, 0},
                 {"卡号", m_cxtxtdt7, 0},  {"折扣", m_cxclcdt4, 0},
                 {"价格策略", WithPosPickerButton(header, m_cxtxtdt3, btn3), 1}, {"退回仓库", WithPosPickerButton(header, m_cbb2, btn5), 1},
                 {"发生日期", m_cxdtdt1, 1}, {"销售员", WithPosPickerButton(header, m_cxtxtdt5, btn9), 1}};
    int col[2] = {0, 0};
    for (const auto& c : cells) {
        g->addWidget(new QLabel(QString::fromUtf8(c.caption), header), c.row, col[c.row]++);
        g->addWidget(c.w, c.row, col[c.row]++);
    }

    // Entry row.
    auto* entry = named(new QFrame(this), "pnl2");
    entry->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(6, 4, 6, 4);
    m_cbb1 = named(new QComboBox(entry), "cbb1");
    m_cbb1->addItems(searchModes());
    m_cbb1->setFocusPolicy(Qt::ClickFocus);
    m_cxtxtdt4 = named(new QLineEdit(entry), "cxtxtdt4");
    m_cxtxtdt4->setMinimumWidth(180);
    ConnectSearchMode(m_cbb1, m_cxtxtdt4, kSearch);
    QPushButton* btn4 = button(entry, "btn4", QStringLiteral("执行查询"));
    btn4->setToolTip(QStringLiteral("执行查询"));
    OnClick(btn4, [this] { btn4Click(); });
    auto number = [entry](const char* name) {
        auto* b = new NumberBox(entry, name);
        b->setFixedWidth(80);
        b->setAlignment(Qt::AlignRight);
        return b;
    };
    m_cxclcdt1 = number("cxclcdt1");
    m_cxclcdt2 = number("cxclcdt2");
    m_rzbtbtn7 = named(new QPushButton(QStringLiteral("加入退回单"), entry), "rzbtbtn7");
    m_rzbtbtn7->setAutoDefault(false);
    OnClick(m_rzbtbtn7, [this] { rzbtbtn7Click(); });
    m_lbl2 = named(new QLabel(entry), "lbl2");
    m_lbl3 = named(new QLabel(entry), "lbl3");
    m_lbl2->setVisible(false);
    m_lbl3->setVisible(false);
    m_lbl2->setStyleSheet(QStringLiteral("color: #1f4e9c; font-weight: bold;"));
    row->addWidget(m_cbb1);
    row->addWidget(new QLabel(QStringLiteral("编码"), entry));
    row->addWidget(m_cxtxtdt4, 1);
    row->addWidget(btn4);
    row->addWidget(new QLabel(QStringLiteral("数量"), entry));
    row->addWidget(m_cxclcdt1);
    row->addWidget(new QLabel(QStringLiteral("单价"), entry));
    row->addWidget(m_cxclcdt2);
    row->addWidget(m_rzbtbtn7);
    row->addWidget(m_lbl2);
    row->addWidget(m_lbl3);

    m_cxgrd1 = named(new Grid(this), "cxgrd1");
    m_cxgrd1->setColumns({{QStringLiteral("代号"), QStringLiteral("goodsid"), 50},
                          {QStringLiteral("品牌/品名"), QStringLiteral("company"), 130},
                          {QStringLiteral("规格/型号"), QStringLiteral("cc"), 80},
                          {QStringLiteral("单位"), QStringLiteral("unit"), 40},
                          {QStringLiteral("厂家/产地"), QStringLiteral("spec"), 90},
                          {QStringLiteral("色号"), QStringLiteral("jj"), 50},
                          {QStringLiteral("等级"), QStringLiteral("color"), 45},
                          {QStringLiteral("退回价"), QStringLiteral("price"), 65, QStringLiteral("0.00")},
                          {QStringLiteral("数量"), QStringLiteral("total"), 60, QStringLiteral("0.00")},
                          {QStringLiteral("金额"), QStringLiteral("amount"), 75, QStringLiteral("0.00")},
                          {QStringLiteral("备注"), QStringLiteral("bz"), 110}});
    m_cxgrd1->setFooterItems({{FooterItem::Sum, QStringLiteral("total"), QStringLiteral("0.00"), QStringLiteral("total")},
                              {FooterItem::Sum, QStringLiteral("amount"), QStringLiteral("0.00"), QStringLiteral("amount")}});
    connect(m_cxgrd1, &Grid::gridDoubleClicked, this, [this] { Guarded(this, [this] { rzbtbtn2Click(); }); });

    // Buttons at the side.
    auto* side = named(new QFrame(this), "pnl3");
    side->setFrameShape(QFrame::StyledPanel);
    auto* v = new QVBoxLayout(side);
    v->setContentsMargins(4, 4, 4, 4);
    const struct {
        const char* name;
        const char* caption;
        void (Tt_sale_ls_th::*fn)();
    } buttons[] = {{"rzbtbtn1", "退回结算(F8)", &Tt_sale_ls_th::rzbtbtn1Click},
                   {"rzbtbtn2", "修改(F9)", &Tt_sale_ls_th::rzbtbtn2Click},
                   {"rzbtbtn5", "删除(F10)", &Tt_sale_ls_th::rzbtbtn5Click},
                   {"rzbtbtn4", "作废(F11)", &Tt_sale_ls_th::rzbtbtn4Click},
                   {"rzbtbtn13", "开钱箱(F4)", &Tt_sale_ls_th::rzbtbtn13Click},
                   {"rzbtbtn12", "日统计(F5)", &Tt_sale_ls_th::rzbtbtn12Click},
                   {"rzbtbtn10", "票据查询", &Tt_sale_ls_th::rzbtbtn10Click},
                   {"rzbtbtn8", "会员跟踪", &Tt_sale_ls_th::rzbtbtn8Click},
                   {"rzbtbtn9", "会员消费", &Tt_sale_ls_th::rzbtbtn9Click}};
    for (const auto& b : buttons) {
        QPushButton* w = button(side, b.name, QString::fromUtf8(b.caption));
        w->setMinimumWidth(130);
        const auto fn = b.fn;
        OnClick(w, [this, fn] { (this->*fn)(); });
        v->addWidget(w);
    }
    m_rzbtbtn1 = side->findChild<QPushButton*>(QStringLiteral("rzbtbtn1"));
    m_rzbtbtn1->setFocusPolicy(Qt::TabFocus);  // Enter in an empty code box goes there
    m_rzbtbtn1->setMinimumHeight(36);
    v->addStretch();
    auto* help = button(side, "btn10", QStringLiteral("帮助"));  // no action
    v->addWidget(help);
    QPushButton* quit = button(side, "btn1", QStringLiteral("退出"));
    OnClick(quit, [this] { close(); });
    v->addWidget(quit);

    // Totals and switches.
    auto* bottom = named(new QFrame(this), "pnl4");
    bottom->setFrameShape(QFrame::StyledPanel);
    auto* totals = new QHBoxLayout(bottom);
    auto bigBox = [bottom](const char* name) {
        auto* b = named(new QLineEdit(bottom), name);
        b->setReadOnly(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAlignment(Qt::AlignRight);
        QFont f = b->font();
        f.setPixelSize(20);
        f.setBold(true);
        b->setFont(f);
        b->setFixedWidth(130);
        return b;
    };
    m_cxtxtdt8 = bigBox("cxtxtdt8");
    m_cxtxtdt9 = bigBox("cxtxtdt9");
    m_cxtxtdt8->setStyleSheet(QStringLiteral("color: #c0392b;"));
    totals->addWidget(new QLabel(QStringLiteral("共计"), bottom));
    totals->addWidget(m_cxtxtdt8);
    totals->addWidget(new QLabel(QStringLiteral("品规"), bottom));
    totals->addWidget(m_cxtxtdt9);
    totals->addStretch();
    m_rb1 = named(new QRadioButton(QStringLiteral("POS小票"), bottom), "rb1");
    m_rb2 = named(new QRadioButton(QStringLiteral("针式票据"), bottom), "rb2");
    m_cxchckbx1 = named(new QCheckBox(QStringLiteral("打印票据"), bottom), "cxchckbx1");
    m_cxchckbx3 = named(new QCheckBox(QStringLiteral("开钱箱"), bottom), "cxchckbx3");
    for (QWidget* w : std::initializer_list<QWidget*>{m_rb1, m_rb2, m_cxchckbx1, m_cxchckbx3}) {
        w->setFocusPolicy(Qt::NoFocus);
        totals->addWidget(w);
    }
    connect(m_cxchckbx1, &QCheckBox::clicked, this, [this](bool on) { WriteSaleSwitch(QStringLiteral("THPINTS"), on, this); });
    connect(m_cxchckbx3, &QCheckBox::clicked, this, [this](bool on) { WriteSaleSwitch(QStringLiteral("THKAIQIANXIANG"), on, this); });
    for (QRadioButton* r : {m_rb1, m_rb2})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                radioChosen();
        });

    auto* middle = new QHBoxLayout;
    middle->addWidget(m_cxgrd1, 1);
    middle->addWidget(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(header);
    layout->addWidget(entry);
    layout->addLayout(middle, 1);
    layout->addWidget(bottom);
}

// ---------------------------------------------------------------- opening and closing

void Tt_sale_ls_th::FormShow()
{
    ReportWindow::ShowHelpBox(kHelpBox, {}, true);
    if (Config().exists()) {
        const IniFile config = Config();
        m_cxchckbx1->setChecked(config.ReadBool(kSale, QStringLiteral("THPINTS"), true));
        m_cxchckbx3->setChecked(config.ReadBool(kSale, QStringLiteral("THKAIQIANXIANG"), true));
        // THPINTSTHDY1 first: choosing POS小票 writes THPINTSTHDY2 false at once.
        if (config.ReadBool(kSale, QStringLiteral("THPINTSTHDY1"), true))
            m_rb1->setChecked(true);
        if (Config().ReadBool(kSale, QStringLiteral("THPINTSTHDY2"), true))
            m_rb2->setChecked(true);
        Guarded(this, [this] { m_cxtxtdt3->setText(RememberedStrategy(Db::main(), int(PriceStrategyPickerMode::SaleLsTh))); });
    }
    RestoreSearchMode(m_cbb1, m_cxtxtdt4, kSearch, MissingMode::NoneWithoutFile);
    m_cxdtdt1->setDate(ReportWindow::now().date());
    reloadLines();
    m_cxtxtdt4->setFocus();
}

void Tt_sale_ls_th::FormClose()
{
    ReportWindow::ShowHelpBox(kHelpBox, {}, false);
}

// ---------------------------------------------------------------- lines

void Tt_sale_ls_th::reloadLines(int focusRow)
{
    m_cxgrd1->loadStatement(posting::WorkLinesSql(WorkTable::SaleLsTh), posting::WorkLinesParams(Db::main(), WorkTable::SaleLsTh));
    if (focusRow >= 0 && m_cxgrd1->rowCount() > 0)
        m_cxgrd1->setCurrentRowIndex(qMin(focusRow, m_cxgrd1->rowCount() - 1));
    refreshTotals();
}

void Tt_sale_ls_th::refreshTotals()
{
    ShowFooterTotals(*m_cxgrd1, 1, 0, m_cxtxtdt8, m_cxtxtdt9);
}

bool Tt_sale_ls_th::hasLines()
{
    reloadLines(m_cxgrd1->currentRowIndex());
    return m_cxgrd1->rowCount() > 0;
}

void Tt_sale_ls_th::clearPicked()
{
    m_cxclcdt1->clear();
    m_cxclcdt2->clear();
    m_cxtxtdt4->clear();
    m_lbl2->clear();
    m_lbl3->clear();
    m_lbl2->setVisible(false);
    m_lbl3->setVisible(false);
}

void Tt_sale_ls_th::btn4Click()
{
    if (m_cbb2->text().trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("请选择需要存放的仓库,可随时变动存放仓库"), this);
        m_cbb2->setFocus();
        return;
    }
    GoodsPickRequest r;
    r.mode = GoodsPickerMode::SaleLsTh;
    r.searchIndex = m_cbb1->currentIndex();
    r.code = m_cxtxtdt4->text();
    r.priceStrategy = m_cxtxtdt3->text();
    const GoodsPickOutcome o = PickGoods(r, this);
    if (o.codeBox)
        m_cxtxtdt4->setText(*o.codeBox);
    if (!o.choice)
        return;
    m_lbl2->setText(o.choice->progressText);
    m_lbl2->setVisible(true);
    m_lbl3->setText(QString::number(o.choice->goodsid));
    m_cxclcdt2->setText(o.choice->price.value_or(QStringLiteral("0")));
    m_cxclcdt1->setText(o.choice->quantity);
    m_cxclcdt1->setFocus();
    m_cxclcdt1->selectAll();
}

void Tt_sale_ls_th::rzbtbtn7Click()
{
    const ReturnLineResult r =
        AddReturnLine(Db::main(), m_lbl3->text().toInt(), m_cbb2->text(), m_cxclcdt2->text(), m_cxclcdt1->text());
    switch (r.status) {
    case ReturnLineResult::NothingPicked:
        ShowMessage(r.message, this);
        m_cxtxtdt4->setFocus();
        return;
    case ReturnLineResult::BadNumber:
        ShowMessage(r.message, this);
        m_cxclcdt1->setFocus();
        return;
    case ReturnLineResult::NoGoods:
        ShowMessage(r.message, this);
        refreshTotals();
        return;
    case ReturnLineResult::Added:
        break;
    }
    clearPicked();
    m_cxtxtdt4->setFocus();
    reloadLines(m_cxgrd1->rowCount());
}

void Tt_sale_ls_th::rzbtbtn2Click()
{
    if (!hasLines())
        return;
    const int row = m_cxgrd1->currentRowIndex();
    Tt_xg editor(documents::LineEditorMode::SaleLsTh, m_cxgrd1->currentValue(QStringLiteral("ID")).toLongLong(),
                 [this, row] { reloadLines(row); }, this, m_cxtxtdt3->text().trimmed());
    OpenModal(editor);
    reloadLines(row);
}

void Tt_sale_ls_th::rzbtbtn5Click()
{
    if (!hasLines())
        return;
    const int row = m_cxgrd1->currentRowIndex();
    const QString goods = m_cxgrd1->currentValue(QStringLiteral("goods")).toString();
    if (Msg(QStringLiteral("确定删除品种:") + goods + QStringLiteral("吗？"), kAsk, QMessageBox::Question,
            QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    posting::DeleteWorkLine(Db::main(), WorkTable::SaleLsTh, m_cxgrd1->currentValue(QStringLiteral("ID")).toLongLong());
    reloadLines(row);
}

void Tt_sale_ls_th::rzbtbtn4Click()
{
    if (Msg(QStringLiteral("确定作废本次零售单据吗？"), kAsk, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    posting::VoidWorkTable(Db::main(), WorkTable::SaleLsTh);
    reloadLines();
}

// ---------------------------------------------------------------- posting

void Tt_sale_ls_th::rzbtbtn1Click()
{
    Db& db = Db::main();
    RetailReturnEntry e;
    e.warehouse = m_cbb2->text();
    e.card = m_cxtxtdt7->text();
    e.salesperson = m_cxtxtdt5->text();
    e.businessDate = m_cxdtdt1->dateOrNull();
    e.shown = posting::ShownLines{m_cxgrd1->rowCount(), m_cxgrd1->footerValue(1).toDouble(), m_cxgrd1->footerValue(0).toDouble()};
    PostedRetailReturn posted;
    try {
        posted = PostRetailReturn(db, e);
    } catch (const posting::Refusal& r) {
        ShowMessage(ErrorText(r), this);
        if (r.field() == posting::EntryField::Warehouse)
            m_cbb2->setFocus();
        reloadLines(m_cxgrd1->currentRowIndex());
        return;
    } catch (const std::exception& ex) {
        ShowFailure(RetailReturnFailureText(), ex, this);
        return;
    }
    if (posted.bseqid == 0)
        return;  // nothing to return: nothing happens
    const QStringList failed = afterCommit(posted.bseqid, posted.czrq);
    m_cxtxtdt8->setText(QStringLiteral("0"));
    m_cxtxtdt9->setText(QStringLiteral("0"));
    m_cxtxtdt5->clear();
    m_cxtxtdt1->clear();  // also empties 等级, 卡号, 积分 and 折扣
    reloadLines();
    m_cxtxtdt4->setFocus();
    if (!failed.isEmpty())
        Msg(QStringLiteral("本单已退回成功(单号%1)，可在票据查询中补打。\n").arg(posted.bseqid) + failed.join(QStringLiteral("\n")),
            QStringLiteral("温馨提示"), QMessageBox::Warning, QMessageBox::Ok, this);
}

QStringList Tt_sale_ls_th::afterCommit(qint64 bseqid, const QDateTime& czrq)
{
    Db& db = Db::main();
    QStringList failed;
    if (m_cxchckbx3->isChecked()) {
        try {
            devices::OpenCashDrawer(db);
        } catch (const std::exception& e) {
            failed << QStringLiteral("钱箱未打开：") + ErrorText(e);
        }
    }
    if (!m_cxchckbx1->isChecked())
        return failed;
    if (m_rb1->isChecked()) {
        ReturnReceiptFigures f;
        f.member = m_cxtxtdt1->text();
        f.card = m_cxtxtdt7->text();
        f.points = m_cxclcdt3->text();
        f.operatorCaption = QStringLiteral("操作员:") + Session::current().name;
        f.printed = czrq;
        f.bseqid = bseqid;
        for (const QString& r : PrintTextReceipt(db, [&](const ReceiptSettings&, ReceiptOutput o) { return ReturnReceipt(db, o, f); }))
            failed << QStringLiteral("小票未打印：") + r;
    } else if (m_rb2->isChecked() && Config().exists()) {
        try {
            PrintDocument(db, QStringLiteral("零售退回"), bseqid, this);
        } catch (const std::exception& e) {
            failed << QStringLiteral("票据未打印：") + ErrorText(e);
        }
    }
    return failed;
}

// ---------------------------------------------------------------- pickers

void Tt_sale_ls_th::btn2Click()
{
    if (const auto p = PickMember(MemberPickerMode::PosReturn, m_cxtxtdt1->text(), this)) {
        m_cxtxtdt1->setText(p->member);
        m_cxtxtdt6->setText(p->hydj);
        m_cxtxtdt7->setText(p->card);
        m_cxclcdt3->setText(p->jf);
        m_cxclcdt4->setText(p->djzk);
    }
}

void Tt_sale_ls_th::memberTextChanged()
{
    if (!m_cxtxtdt1->text().trimmed().isEmpty())
        return;
    m_cxtxtdt6->clear();
    m_cxtxtdt7->clear();
    m_cxclcdt3->setText(QStringLiteral("0"));
    m_cxclcdt4->setText(QStringLiteral("0"));
}

void Tt_sale_ls_th::btn3Click()
{
    if (const auto s = PickPriceStrategy(PriceStrategyPickerMode::SaleLsTh, this))
        m_cxtxtdt3->setText(s->jgcl);
}

void Tt_sale_ls_th::btn5Click()
{
    if (const std::optional<QString> store = PickCategory(CategoryEditorMode::SaleLsThStore, this)) {
        m_cbb2->setText(*store);
        m_cxtxtdt4->setFocus();
    }
}

void Tt_sale_ls_th::btn9Click()
{
    const std::optional<QString> name = PickEmployeeName(int(EmployeePickerMode::SaleLsTh), this);
    if (!name)
        return;
    m_cxtxtdt5->setText(*name);
    m_cxtxtdt3->setFocus();
}

// ---------------------------------------------------------------- other screens and the drawer

void Tt_sale_ls_th::rzbtbtn13Click()
{
    devices::OpenCashDrawer(Db::main());
}

void Tt_sale_ls_th::rzbtbtn10Click()
{
    OpenBillQuery(3, this);
}

void Tt_sale_ls_th::rzbtbtn12Click()
{
    if (RightCheck(QStringLiteral("零售日统计"), RefusalWording::A, this))
        OpenByClass(QStringLiteral("Tt_rxs_ls_detail"), 0, this);
}

void Tt_sale_ls_th::rzbtbtn8Click()
{
    if (RightCheck(QStringLiteral("会员跟踪"), RefusalWording::B, this))
        OpenByClass(QStringLiteral("Tt_member_gz"), 4, this);
}

void Tt_sale_ls_th::rzbtbtn9Click()
{
    if (RightCheck(QStringLiteral("会员消费明细"), RefusalWording::B, this))
        OpenByClass(QStringLiteral("Tt_member_xs_detail"), 5, this);
}

// ---------------------------------------------------------------- switches and keys

void Tt_sale_ls_th::radioChosen()
{
    Guarded(this, [this] {
        IniFile config = Config();
        config.WriteBool(kSale, QStringLiteral("THPINTSTHDY1"), m_rb1->isChecked());
        config.WriteBool(kSale, QStringLiteral("THPINTSTHDY2"), m_rb2->isChecked());
    });
}

bool Tt_sale_ls_th::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    // The picker boxes take Backspace and Enter only from the keyboard.
    if (PickerBoxSwallows(e, {m_cxtxtdt1, m_cxtxtdt3, m_cbb2, m_cxtxtdt5}))
        return true;
    void (Tt_sale_ls_th::*fn)() = nullptr;
    switch (e->key()) {
    case Qt::Key_F8: fn = &Tt_sale_ls_th::rzbtbtn1Click; break;
    case Qt::Key_F9: fn = &Tt_sale_ls_th::rzbtbtn2Click; break;
    case Qt::Key_F10: fn = &Tt_sale_ls_th::rzbtbtn5Click; break;
    case Qt::Key_F11: fn = &Tt_sale_ls_th::rzbtbtn4Click; break;
    default: break;
    }
    if (fn) {
        Guarded(this, [this, fn] { (this->*fn)(); });
        return true;
    }
    if (!IsEnter(e))
        return false;
    const auto filled = [](QLineEdit* b) { return !b->text().trimmed().isEmpty(); };
    if (InFocus(m_cxtxtdt1)) {
        Guarded(this, [this] { btn2Click(); });
    } else if (InFocus(m_cxtxtdt3)) {
        if (filled(m_cxtxtdt3))
            m_cbb2->setFocus();
        else
            Guarded(this, [this] { btn3Click(); });
    } else if (InFocus(m_cbb2)) {
        if (filled(m_cbb2))
            m_cxtxtdt4->setFocus();
        else
            Guarded(this, [this] { btn5Click(); });
    } else if (InFocus(m_cxdtdt1)) {
        m_cxtxtdt4->setFocus();
    } else if (InFocus(m_cxtxtdt5)) {
        if (filled(m_cxtxtdt5))
            m_cxtxtdt3->setFocus();
        else
            Guarded(this, [this] { btn9Click(); });
    } else if (InFocus(m_cxtxtdt4)) {
        if (filled(m_cxtxtdt4)) {
            Guarded(this, [this] { btn4Click(); });
        } else {
            reloadLines();
            if (m_cxgrd1->rowCount() > 0)
                m_rzbtbtn1->setFocus();
        }
    } else if (InFocus(m_cxclcdt1)) {
        m_cxclcdt2->setFocus();
        m_cxclcdt2->selectAll();
    } else if (InFocus(m_cxclcdt2)) {
        m_rzbtbtn7->setFocus();
    } else if (InFocus(m_rzbtbtn7)) {
        Guarded(this, [this] { rzbtbtn7Click(); });
    } else if (InFocus(m_rzbtbtn1)) {
        Guarded(this, [this] { rzbtbtn1Click(); });
    } else {
        return false;
    }
    return true;
}

}  // namespace syt::ui
