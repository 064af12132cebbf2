/*
 * Builds and drives the retail entry panel that the till and the retail return screen share. The
 * constructor binds a static Kind picked by KindOf, which holds the pickers' modes, columns,
 * footer, line functions, [SALE] keys and button names. The build methods must run before anything
 * that touches their widgets: reload needs buildGrid and buildTotals, and restoreSwitches needs
 * buildSwitches. Operations run through act or Guarded, each line change ends in reload and then
 * refreshTotals, and focus returns to the code box. m_keptScan links keepScan and strategyRefused
 * to choiceMade, so a refused scan can be run once more.
 */
#include "ui/pos/retail_entry.h"

#include "core/data/db.h"
#include "core/data/failurelog.h"
#include "core/data/inifile.h"
#include "core/documents/lineedit.h"
#include "core/masterdata/employees.h"
#include "core/masterdata/pricestrategy.h"
#include "core/pos/cart.h"
#include "core/pos/members.h"
#include "core/posting/worktable.h"
#include "core/shell/rights.h"
#include "core/shell/session.h"
#include "devices/printer.h"
#include "ui/documents/f_xg.h"
#include "ui/kit/datebox.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"
#include "ui/kit/numberbox.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/rightcheck.h"
#include "ui/kit/screens.h"
#include "ui/kit/searchmode.h"
#include "ui/masterdata/f_price_cl.h"
#include "ui/pos/f_member.h"
#include "ui/pos/member_ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <utility>

namespace syt::ui {

namespace {

// Title of the Yes/No confirmations of deleting a line and voiding the document.
const QString kAsk = QStringLiteral("小提示");

// The lines read into the grid, which changes only once they are all read: a read that fails
// throws and leaves the grid as it was.
void LoadLines(Grid& g, const QString& sql, const Params& params)
{
    Query q(Db::main(), sql);
    q.bind(params).exec();
    g.load(q);
}

// The code box takes scans: whatever gives it the focus back (a hold, a recall, a delete,
// the settlement, a picker) leaves its text selected, so that the next scan replaces the old
// code instead of running on from it.
class CodeBox : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        // Runs on every focus gain, so a code box the focus returns to after any dialog is ready
        // to be overwritten by the next scan.
        QLineEdit::focusInEvent(e);
        selectAll();
    }
};

// Whether a key in one of the picker boxes must be swallowed: anything that would type,
// paste, cut or delete. Backspace, Enter and moving keys pass.
bool PickerBoxSwallows(const QKeyEvent* e, std::initializer_list<const QWidget*> boxes)
{
    // Any one focused box is enough. With no box focused, or an empty list, nothing is swallowed,
    // whatever the key.
    bool inBox = false;
    for (const QWidget* b : boxes)
        inBox = inBox || InFocus(b);
    if (!inBox)
        return false;
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End: return false;
    default: break;
    }
    if (IsEnter(e))
        return false;
    // Delete is named because its event carries no text. Paste and cut are caught by their key
    // sequences. Any key that carries text, such as digits, letters or space, is swallowed, while
    // keys with empty text, such as the function keys, pass.
    return e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->key() == Qt::Key_Delete
           || !e->text().isEmpty();
}

// The lines grid's columns by field; the price column's caption is the screen's.
QVector<GridColumn> Columns(std::initializer_list<const char*> fields, const QString& priceCaption)
{
    // Built once. Each entry is caption, field, width and an optional number format. The price
    // caption is left empty here and filled per kind.
    static const QVector<GridColumn> all = {
        {QStringLiteral("代号"), QStringLiteral("goodsid"), 50},     {QStringLiteral("品牌/品名"), QStringLiteral("company"), 130},
        {QStringLiteral("规格/型号"), QStringLiteral("cc"), 80},     {QStringLiteral("厂家/产地"), QStringLiteral("spec"), 90},
        {QStringLiteral("色号"), QStringLiteral("jj"), 50},          {QStringLiteral("等级"), QStringLiteral("color"), 45},
        {QStringLiteral("数量"), QStringLiteral("total"), 60, QStringLiteral("0.00")},
        {QStringLiteral("单位"), QStringLiteral("unit"), 40},
        {QString(), QStringLiteral("price"), 65, QStringLiteral("0.00")},
        {QStringLiteral("金额"), QStringLiteral("amount"), 75, QStringLiteral("0.00")},
        {QStringLiteral("单品折扣"), QStringLiteral("dpzk"), 60},    {QStringLiteral("备注"), QStringLiteral("bz"), 110}};
    // Columns come out in the order of `fields`, not of the table. A field missing from the table
    // gives no column, and `c` is a copy, so the static table keeps its empty price caption.
    QVector<GridColumn> out;
    for (const char* f : fields)
        for (GridColumn c : all)
            if (c.field == QLatin1String(f)) {
                if (c.field == QLatin1String("price"))
                    c.caption = priceCaption;
                out << c;
            }
    return out;
}

// The search modes of the code box, in the order of the pickers' entries.
const QStringList kSearchModes = {QStringLiteral("按[条码]精确查询"),   QStringLiteral("按[拼音码]模糊查询"),
                                  QStringLiteral("按[品牌品名]模糊查询"), QStringLiteral("按[自编码]精确查询"),
                                  QStringLiteral("按[代号]精确查询"),   QStringLiteral("按[条码]模糊查询"),
                                  QStringLiteral("按[自编码]模糊查询")};
// The index of 按[代号]精确查询. The return shows only the first 5 modes, so index 4 is still present
// there.
constexpr int kGoodsIdMode = 4;  // digits only

// The object name and caption of one action button.
struct ActionButton {
    const char* name;
    const char* caption;
};

}  // namespace

// Filled positionally in KindOf's two aggregate initializers, so the field order here must match
// them value for value.
struct RetailEntry::Kind {
    pos::MemberPickerMode memberPicker;
    PriceStrategyPickerMode strategyPicker;
    EmployeePickerMode salespersonPicker;
    documents::LineEditorMode lineEditor;
    int searchModes;      // the first so many of kSearchModes
    SearchModeSetting search;
    MissingMode missingMode;
    const char* addCaption;
    QVector<GridColumn> columns;
    QVector<FooterItem> footer;
    int amountItem, quantityItem;  // footer items of 共计 and 品规
    // The line functions: loadLines may throw and leave the grid unchanged, deleteLine takes the
    // grid's ID value, and voidLines empties the whole document.
    void (*loadLines)(Grid&);
    void (*deleteLine)(qint64 id);
    void (*voidLines)();
    // [SALE] keys of 打印票据, 开钱箱, POS小票, 针式票据.
    const char *printKey, *drawerKey, *textReceiptKey, *dotMatrixKey;
    // The modes passed to OpenByClass for 票据查询, 会员跟踪 and 会员消费.
    int billQueryMode, trackingMode, consumptionMode;
    // A fontPixels of 0, as the return has, keeps the code box's default font size. The widths are
    // in pixels.
    int fontPixels, codeWidth, numberWidth, buttonWidth;
    // Indexed by int(RetailAction), so the eight entries must follow the enum's eight values.
    ActionButton actions[8];  // in the order of RetailAction
};

namespace {

// Declared ahead so the constructor can bind m_kind before the tables at the end of the file are
// defined.
const RetailEntry::Kind& KindOf(RetailKind k);

}  // namespace

// m_kind refers to one of KindOf's function statics, which outlive the panel. The panel is
// parented to the screen and dies with it.
RetailEntry::RetailEntry(QWidget* screen, RetailKind kind) : QObject(screen), m_screen(screen), m_kind(KindOf(kind))
{
    const bool sale = kind == RetailKind::Sale;
    screen->setWindowTitle(sale ? QStringLiteral("POS零售出库单") : QStringLiteral("POS零售退回单"));
    screen->resize(sale ? QSize(1024, 680) : QSize(1000, 640));
    // The sale's title label starts empty and the return's carries its name. Both get the same
    // font below.
    title = named(new QLabel(sale ? QString() : QStringLiteral("POS零售退回单"), screen), "lbl1");
    QFont f = title->font();
    f.setPixelSize(22);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(sale ? QStringLiteral("color: #1f4e9c;") : QStringLiteral("color: #a0322b;"));
}

QLabel* RetailEntry::caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    // Kept so the screen can colour every caption the panel made.
    captions << l;
    return l;
}

// ---------------------------------------------------------------- building

void RetailEntry::restoreSearchMode()
{
    // Reads the remembered mode from the kind's own [SALE] key (CHAXUN or THCHAXUN).
    RestoreSearchMode(modes, code, m_kind.search, m_kind.missingMode);
}

void RetailEntry::buildHeader(QWidget* panel)
{
    auto box = [panel](const char* name, int width) {
        auto* b = named(new QLineEdit(panel), name);
        b->setMinimumWidth(width);
        return b;
    };
    member = box("cxtxtdt1", 100);
    // Card, points, level and discount are set only through setMember, the member handler below
    // and clearAfterPosting.
    card = ShownOnly(box("cxtxtdt7", 100));
    points = ShownOnly(box("cxclcdt3", 60));
    level = ShownOnly(box("cxtxtdt6", 70));
    discount = ShownOnly(box("cxclcdt4", 50));
    strategy = box("cxtxtdt3", 100);
    salesperson = box("cxtxtdt5", 90);
    date = named(new DateBox(panel), "cxdtdt1");
    for (QLineEdit* b : {member, strategy, salesperson})
        b->setContextMenuPolicy(Qt::NoContextMenu);  // filled by their pickers only
    memberButton = PosPickerButton(panel, "btn2", QStringLiteral("选择会员"));
    strategyButton = PosPickerButton(panel, "btn3", QStringLiteral("选择零售策略"));
    salespersonButton = PosPickerButton(panel, "btn9", QStringLiteral("选择销售员"));
    buttons << memberButton << strategyButton << salespersonButton;
    // Each picker returns the focus to the code box whether it ends with a choice or not.
    OnClick(memberButton, [this] { pickMember(); });
    OnClick(strategyButton, [this] { pickStrategy(); });
    OnClick(salespersonButton, [this] { pickSalesperson(); });
    // Emptying 会员 clears what the member brought.
    connect(member, &QLineEdit::textChanged, this, [this] {
        if (!member->text().trimmed().isEmpty())
            return;
        level->clear();
        card->clear();
        points->setText(QStringLiteral("0"));
        discount->setText(QStringLiteral("0"));
    });
}

QWidget* RetailEntry::withPicker(QLineEdit* box, QPushButton* button)
{
    // Adding the box to the holder's layout reparents it, so the caller lays out the holder and
    // not the box. The stretch of 1 lets the box grow while the button keeps its 26 pixels.
    auto* holder = new QWidget(box->parentWidget());
    auto* h = new QHBoxLayout(holder);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    h->addWidget(box, 1);
    h->addWidget(button);
    return holder;
}

void RetailEntry::layHeader(QGridLayout* g, int row, std::initializer_list<Cell> cells)
{
    int col = 0;
    // Each cell takes a caption column plus `span` columns. For spans 1 then 2: caption 0, widget
    // 1, caption 2, widget 3–4, so col ends at 5.
    for (const Cell& c : cells) {
        g->addWidget(caption(QString::fromUtf8(c.caption), g->parentWidget()), row, col++);
        g->addWidget(c.widget, row, col, 1, c.span);
        col += c.span;
    }
}

void RetailEntry::focusCode()
{
    // The window is activated first so that setFocus lands in a window that holds the keyboard.
    m_screen->activateWindow();
    code->setFocus();
    code->selectAll();
}

void RetailEntry::giveFocusBack()
{
    // Some window managers give the keyboard to no window once a box closes: the screen asks
    // for it itself. A box of the screen the operation chose keeps the focus.
    m_screen->activateWindow();
    QWidget* f = m_screen->focusWidget();
    // The code box itself also goes through focusCode so its text is selected again. A hidden
    // widget or one outside the screen cannot take the next scan.
    if (!f || f == code || !m_screen->isAncestorOf(f) || !f->isVisible())
        focusCode();
}

void RetailEntry::act(const std::function<void()>& fn)
{
    // giveFocusBack runs whether fn succeeded or its failure was shown.
    Guarded(m_screen, fn);
    giveFocusBack();
}

void RetailEntry::buildCodeRow(QWidget* panel)
{
    modes = named(new QComboBox(panel), "cbb1");
    // Shows 7 modes for the sale and 5 for the return, and the return lacks the two last fuzzy
    // modes. ClickFocus keeps the combo box out of the Tab chain.
    modes->addItems(kSearchModes.mid(0, m_kind.searchModes));
    modes->setFocusPolicy(Qt::ClickFocus);
    code = named(new CodeBox(panel), "cxtxtdt4");
    QFont big = code->font();
    if (m_kind.fontPixels > 0)
        big.setPixelSize(m_kind.fontPixels);
    // The same font later goes to the quantity and price boxes, so the whole row shares one size.
    code->setFont(big);
    code->setMinimumWidth(m_kind.codeWidth);
    ConnectSearchMode(modes, code, m_kind.search);
    search = PlainButton(panel, "btn4", QStringLiteral("执行查询"));
    search->setToolTip(QStringLiteral("执行查询"));
    // Never takes focus, so clicking it leaves the code box focused with its text.
    search->setFocusPolicy(Qt::NoFocus);
    auto number = [&](const char* name) {
        auto* b = new NumberBox(panel, name);
        b->setFont(big);
        b->setFixedWidth(m_kind.numberWidth);
        b->setAlignment(Qt::AlignRight);
        return b;
    };
    // Quantity and price are NumberBox controls of a fixed width, right-aligned like amounts.
    quantity = number("cxclcdt1");
    price = number("cxclcdt2");
    add = PlainButton(panel, "rzbtbtn7", QString::fromUtf8(m_kind.addCaption));
    buttons << search << add;
}

void RetailEntry::layCodeRow(QHBoxLayout* row, QWidget* afterQuantity, QWidget* afterPrice)
{
    QWidget* panel = code->parentWidget();
    // The captions go through caption() so the screen's look can colour them. The optional widgets
    // are skipped when null.
    row->addWidget(caption(QStringLiteral("编码"), panel));
    row->addWidget(code, 2);
    row->addWidget(search);
    row->addWidget(modes, 1);
    row->addSpacing(8);
    row->addWidget(caption(QStringLiteral("数量"), panel));
    row->addWidget(quantity);
    if (afterQuantity)
        row->addWidget(afterQuantity);
    row->addWidget(caption(QStringLiteral("单价"), panel));
    row->addWidget(price);
    if (afterPrice)
        row->addWidget(afterPrice);
    row->addWidget(add);
}

void RetailEntry::buildGrid(QWidget* parent)
{
    grid = named(new Grid(parent), "cxgrd1");
    // The cart's total, which the settlement takes.
    grid->setFooterSumsStored(true);
    // The footer items named just after refer to the fields of these columns.
    grid->setColumns(m_kind.columns);
    grid->setFooterItems(m_kind.footer);
    // Unlike act, a double-click edit gets the guard but no giveFocusBack. editLine itself returns
    // nothing to focus.
    connect(grid, &Grid::gridDoubleClicked, this, [this] { Guarded(m_screen, [this] { editLine(); }); });
}

void RetailEntry::buildTotals(QWidget* bottom, QHBoxLayout* row)
{
    auto bigBox = [bottom](const char* name) {
        auto* b = named(new QLineEdit(bottom), name);
        // Read-only and never focused, so Tab skips them and only refreshTotals and
        // clearAfterPosting change their text.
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
    total = bigBox("cxtxtdt8");
    kinds = bigBox("cxtxtdt9");
    total->setStyleSheet(QStringLiteral("color: #c0392b;"));
    row->addWidget(caption(QStringLiteral("共计"), bottom));
    row->addWidget(total);
    row->addWidget(caption(QStringLiteral("品规"), bottom));
    row->addWidget(kinds);
}

void RetailEntry::buildSwitches(QWidget* bottom, QHBoxLayout* row, QWidget* extra)
{
    print = named(new QCheckBox(QStringLiteral("打印票据"), bottom), "cxchckbx1");
    drawer = named(new QCheckBox(QStringLiteral("开钱箱"), bottom), "cxchckbx3");
    textReceipt = named(new QRadioButton(QStringLiteral("POS小票"), bottom), "rb1");
    dotMatrix = named(new QRadioButton(QStringLiteral("针式票据"), bottom), "rb2");
    // The optional extra widget goes between 打印票据 and 开钱箱. A null extra is skipped.
    for (QWidget* w : std::initializer_list<QWidget*>{print, extra, drawer, textReceipt, dotMatrix}) {
        if (!w)
            continue;
        w->setFocusPolicy(Qt::NoFocus);
        row->addWidget(w);
    }
    // clicked fires only on user clicks, not on setChecked, so restoreSwitches does not write the
    // checkboxes' keys back.
    connect(print, &QCheckBox::clicked, this, [this](bool on) { WriteSaleSwitch(QString::fromUtf8(m_kind.printKey), on, m_screen); });
    connect(drawer, &QCheckBox::clicked, this, [this](bool on) { WriteSaleSwitch(QString::fromUtf8(m_kind.drawerKey), on, m_screen); });
    // toggled fires for both buttons on every change, setChecked included. Only the newly checked
    // side writes, and it stores both states, so one key becomes true and the other false.
    for (QRadioButton* r : {textReceipt, dotMatrix})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (!on)
                return;
            Guarded(m_screen, [this] {
                IniFile config = Config();
                config.WriteBool(QStringLiteral("SALE"), QString::fromUtf8(m_kind.textReceiptKey), textReceipt->isChecked());
                config.WriteBool(QStringLiteral("SALE"), QString::fromUtf8(m_kind.dotMatrixKey), dotMatrix->isChecked());
            });
        });
}

void RetailEntry::restoreSwitches()
{
    const IniFile config = Config();
    const QString sale = QStringLiteral("SALE");
    // A missing key reads as on.
    const auto on = [&](const char* key) { return config.ReadBool(sale, QString::fromUtf8(key), true); };
    print->setChecked(on(m_kind.printKey));
    drawer->setChecked(on(m_kind.drawerKey));
    // Both read before either is chosen: choosing one writes the other's key false.
    const bool text = on(m_kind.textReceiptKey);
    const bool slip = on(m_kind.dotMatrixKey);
    // For example, both keys true checks POS小票 and writes the dot-matrix key false. Both false
    // checks neither and writes nothing.
    if (text)
        textReceipt->setChecked(true);
    else if (slip)
        dotMatrix->setChecked(true);
}

// ---------------------------------------------------------------- lines

bool RetailEntry::reload(int focusRow)
{
    try {
        m_kind.loadLines(*grid);
    } catch (const std::exception& e) {
        // The lines stay as last read, 共计 and 品规 with them: a failed operation changed
        // nothing of them, and an empty grid would have the cashier scan the goods again.
        ShowError(e, m_screen);
        return false;
    }
    // The row is clamped. After deleting the last of 5 rows (row 4), 4 rows remain and row 3
    // becomes current. A value of -1 leaves the row as the load put it.
    if (focusRow >= 0 && grid->rowCount() > 0)
        grid->setCurrentRowIndex(qMin(focusRow, grid->rowCount() - 1));
    refreshTotals();
    return true;
}

void RetailEntry::refreshTotals()
{
    // The footer texts of the amount and quantity sums, "0" when empty.
    const QString a = grid->footerText(m_kind.amountItem);
    const QString q = grid->footerText(m_kind.quantityItem);
    // A footer with no text, as on an empty grid, shows "0" rather than blank.
    total->setText(a.isEmpty() ? QStringLiteral("0") : a);
    kinds->setText(q.isEmpty() ? QStringLiteral("0") : q);
}

bool RetailEntry::hasLines()
{
    // Reloads at the current row so the cursor stays put. It is false both when the read failed
    // and when no lines are left, so callers act only on fresh lines.
    return reload(grid->currentRowIndex()) && grid->rowCount() > 0;
}

posting::ShownLines RetailEntry::shownLines() const
{
    // Uses the stored footer sums (setFooterSumsStored) of the kind's amount and quantity items,
    // not their shown text.
    return posting::ShownLines{grid->rowCount(), grid->footerValue(m_kind.amountItem).toDouble(),
                               grid->footerValue(m_kind.quantityItem).toDouble()};
}

void RetailEntry::editLine()
{
    if (!hasLines())
        return;
    const int row = grid->currentRowIndex();
    // The row is taken before the editor opens. The editor's callback and the reload after the
    // modal both restore it. The strategy text goes to the editor as it stands.
    Tt_xg editor(m_kind.lineEditor, grid->currentValue(QStringLiteral("ID")).toLongLong(), [this, row] { reload(row); }, m_screen,
                 strategy->text().trimmed());
    OpenModal(editor);
    reload(row);
}

void RetailEntry::deleteLine()
{
    if (!hasLines())
        return;
    const int row = grid->currentRowIndex();
    const QString goods = grid->currentValue(QStringLiteral("goods")).toString();
    if (Msg(QStringLiteral("确定删除品种:") + goods + QStringLiteral("吗？"), kAsk, QMessageBox::Question,
            QMessageBox::Yes | QMessageBox::No, m_screen)
        != QMessageBox::Yes)
        return;
    // A failing delete throws out to the caller's guard, which skips the reload and focusCode.
    m_kind.deleteLine(grid->currentValue(QStringLiteral("ID")).toLongLong());
    reload(row);
    focusCode();
}

void RetailEntry::voidLines()
{
    if (Msg(QStringLiteral("确定作废本次零售单据吗？"), kAsk, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, m_screen)
        != QMessageBox::Yes)
        return;
    m_kind.voidLines();
    // No row is given, so the grid is left at the row its load chose.
    reload();
    focusCode();
}

void RetailEntry::refused(const QString& message, QWidget* box)
{
    ShowMessage(message, m_screen);
    // With no box to mend, the totals are refreshed instead.
    if (box)
        box->setFocus();
    else
        refreshTotals();
}

void RetailEntry::addActionButtons(QWidget* panel, QVBoxLayout* column, std::initializer_list<RetailAction> actions)
{
    for (const RetailAction a : actions) {
        // The kind's names and captions are looked up by the action's enum value.
        const ActionButton& b = m_kind.actions[int(a)];
        QPushButton* w = PlainButton(panel, b.name, QString::fromUtf8(b.caption));
        w->setMinimumWidth(m_kind.buttonWidth);
        w->setFocusPolicy(Qt::NoFocus);
        // Every click runs guarded and then gives the focus back, like the screens' keys.
        OnClick(w, [this, a] { act([this, a] { run(a); }); });
        buttons << w;
        column->addWidget(w);
    }
}

void RetailEntry::run(RetailAction a)
{
    switch (a) {
    case RetailAction::Edit: editLine(); break;
    case RetailAction::Delete: deleteLine(); break;
    case RetailAction::Void: voidLines(); break;
    // Opens the drawer directly, with no right check.
    case RetailAction::Drawer: devices::OpenCashDrawer(Db::main()); break;
    case RetailAction::DayStatistics:
        // The day statistics refuse in wording A, the member screens in B.
        if (RightCheck(QStringLiteral("零售日统计"), RefusalWording::A, m_screen))
            OpenByClass(QStringLiteral("Tt_rxs_ls_detail"), 0, m_screen);
        break;
    case RetailAction::BillQuery:
        // Checks the 单据目录 right but words the refusal with 票据查询, the button's own name.
        if (!HasRight(Db::main(), Session::current().userid, QStringLiteral("单据目录")))
            ShowMessage(RefusalText(QStringLiteral("票据查询"), RefusalWording::B), m_screen);
        else
            OpenByClass(QStringLiteral("Tt_store_info"), m_kind.billQueryMode, m_screen);
        break;
    case RetailAction::MemberTracking:
        if (RightCheck(QStringLiteral("会员跟踪"), RefusalWording::B, m_screen))
            OpenByClass(QStringLiteral("Tt_member_gz"), m_kind.trackingMode, m_screen);
        break;
    case RetailAction::MemberConsumption:
        if (RightCheck(QStringLiteral("会员消费明细"), RefusalWording::B, m_screen))
            OpenByClass(QStringLiteral("Tt_member_xs_detail"), m_kind.consumptionMode, m_screen);
        break;
    }
}

bool RetailEntry::runLineKey(int key)
{
    // The action is worked out before the key is checked. Any other key gives Void here but
    // returns false before the action is used. F11 → Void.
    const RetailAction a = key == Qt::Key_F9 ? RetailAction::Edit : key == Qt::Key_F10 ? RetailAction::Delete : RetailAction::Void;
    if (key != Qt::Key_F9 && key != Qt::Key_F10 && key != Qt::Key_F11)
        return false;
    act([this, a] { run(a); });
    return true;
}

bool RetailEntry::enterMovesAlongTheRow()
{
    // Enter walks quantity → price, with its text selected → add button. Anywhere else it returns
    // false and the screen handles the key.
    if (InFocus(quantity)) {
        price->setFocus();
        price->selectAll();
        return true;
    }
    if (InFocus(price)) {
        add->setFocus();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- header

void RetailEntry::pickMember()
{
    // Cancelling leaves the header as it was. The focus returns either way.
    if (const auto p = PickMember(m_kind.memberPicker, member->text(), m_screen))
        setMember(p->member, p->hydj, p->card, p->jf, p->djzk);
    focusCode();
}

void RetailEntry::pickStrategy()
{
    const auto s = PickPriceStrategy(m_kind.strategyPicker, m_screen);
    // A cancel only refocuses. A choice goes through choiceMade, which may run a kept scan again.
    if (!s) {
        focusCode();
        return;
    }
    strategy->setText(s->jgcl);
    choiceMade();
}

void RetailEntry::pickSalesperson()
{
    // The header is left unchanged when no name is picked.
    if (const std::optional<QString> name = PickEmployeeName(int(m_kind.salespersonPicker), m_screen))
        salesperson->setText(*name);
    focusCode();
}

void RetailEntry::keepScan()
{
    // Each refusal overwrites the scan kept earlier.
    m_keptScan = code->text();
}

bool RetailEntry::strategyRefused()
{
    std::optional<pos::StrategyRefusal> refusal;
    // A check that failed to run, with its failure shown, also counts as refused. No refusal means
    // the strategy is accepted.
    if (!Guarded(m_screen, [&] { refusal = pos::CheckSaleStrategy(Db::main(), strategy->text()); }))
        return true;
    if (!refusal)
        return false;
    // Kept before the message is shown, so the choice made afterwards can run the same code again.
    keepScan();
    ShowMessage(refusal->message, m_screen);
    if (refusal->clearBox)
        strategy->clear();
    strategy->setFocus();
    return true;
}

void RetailEntry::choiceMade()
{
    focusCode();
    // exchange empties the kept scan, so it runs at most once. For example, scan "123", refused, a
    // strategy picked with the code still "123" → rescan runs. If another code was typed
    // meanwhile, it is dropped.
    const std::optional<QString> kept = std::exchange(m_keptScan, std::nullopt);
    if (kept && !kept->trimmed().isEmpty() && code->text() == *kept && rescan)
        Guarded(m_screen, rescan);
}

void RetailEntry::setMember(const QString& memberName, const QString& levelName, const QString& cardNo, const QString& pointsText,
                            const QString& discountText)
{
    // The member is set first: its textChanged handler clears the other fields before they take
    // the values passed here.
    member->setText(memberName);
    level->setText(levelName);
    card->setText(cardNo);
    points->setText(pointsText);
    discount->setText(discountText);
}

void RetailEntry::clearAfterPosting()
{
    total->setText(QStringLiteral("0"));
    kinds->setText(QStringLiteral("0"));
    // Clearing the member already clears the fields below through its handler. The price strategy
    // and the date are kept for the next document.
    member->clear();
    level->clear();
    card->clear();
    points->setText(QStringLiteral("0"));
    discount->setText(QStringLiteral("0"));
    salesperson->clear();
}

bool RetailEntry::pickerBoxSwallows(const QKeyEvent* e, std::initializer_list<const QWidget*> more) const
{
    // The header's three picker boxes always count. The screen's extra boxes are checked only when
    // given.
    return PickerBoxSwallows(e, {member, strategy, salesperson}) || (more.size() > 0 && PickerBoxSwallows(e, more));
}

// ---------------------------------------------------------------- the two kinds

namespace {

const RetailEntry::Kind& KindOf(RetailKind k)
{
    using posting::WorkTable;
    // Footer items of the sale: 0 is the quantity sum, 1 the price sum, 2 the line count and 3 the
    // amount sum, hence 3 and 0. The trailing numbers are the bill query, tracking and consumption
    // modes 2, 2 and 4, font 18, and widths 200, 90 and 150.
    static const RetailEntry::Kind sale{
        pos::MemberPickerMode::Pos, PriceStrategyPickerMode::Pos, EmployeePickerMode::Pos, documents::LineEditorMode::Sale, 7,
        {.section = QStringLiteral("SALE"), .key = QStringLiteral("CHAXUN"), .digitsItem = kGoodsIdMode, .focusCode = false},
        MissingMode::First, "加入零售单",
        Columns({"goodsid", "company", "cc", "spec", "jj", "color", "total", "unit", "price", "amount", "dpzk", "bz"},
                QStringLiteral("销售价")),
        {{FooterItem::Sum, QStringLiteral("total"), QStringLiteral("0.00"), QStringLiteral("total")},
         {FooterItem::Sum, QStringLiteral("price"), QStringLiteral("0.00"), QString()},
         {FooterItem::Count, QString(), QStringLiteral("0"), QStringLiteral("goodsid")},
         {FooterItem::Sum, QStringLiteral("amount"), QStringLiteral("0.00"), QStringLiteral("amount")}},
        3, 0,
        [](Grid& g) { LoadLines(g, pos::CartSql(), pos::CartParams(Db::main())); },
        [](qint64 id) { pos::DeleteCartLine(Db::main(), id); }, [] { pos::VoidCart(Db::main()); },
        "PINTS", "KAIQIANXIANG", "PINTSDY1", "PINTSDY2", 2, 2, 4, 18, 200, 90, 150,
        {{"rzbtbtn2", "修改数量、单价/折扣(F9)"}, {"rzbtbtn5", "删除单行(F10)"}, {"rzbtbtn4", "整单作废(F11)"},
         {"RzBitBtn3", "开钱箱(F4)"}, {"RzBitBtn5", "日统计(F5)"}, {"RzBitBtn6", "票据查询"}, {"rzbtbtn8", "会员跟踪"},
         {"rzbtbtn9", "会员消费"}}};
    // The return keeps its lines in the SaleLsTh work table, not the cart. Its footer has quantity
    // 0 and amount 1, with modes 3, 4 and 5, font size kept (0), and widths 180, 80 and 130.
    static const RetailEntry::Kind giveBack{
        pos::MemberPickerMode::PosReturn, PriceStrategyPickerMode::SaleLsTh, EmployeePickerMode::SaleLsTh,
        documents::LineEditorMode::SaleLsTh, 5,
        {.section = QStringLiteral("SALE"), .key = QStringLiteral("THCHAXUN"), .digitsItem = kGoodsIdMode},
        MissingMode::NoneWithoutFile, "加入退回单",
        Columns({"goodsid", "company", "cc", "unit", "spec", "jj", "color", "price", "total", "amount", "bz"}, QStringLiteral("退回价")),
        {{FooterItem::Sum, QStringLiteral("total"), QStringLiteral("0.00"), QStringLiteral("total")},
         {FooterItem::Sum, QStringLiteral("amount"), QStringLiteral("0.00"), QStringLiteral("amount")}},
        1, 0,
        [](Grid& g) {
            LoadLines(g, posting::WorkLinesSql(WorkTable::SaleLsTh), posting::WorkLinesParams(Db::main(), WorkTable::SaleLsTh));
        },
        [](qint64 id) { posting::DeleteWorkLine(Db::main(), WorkTable::SaleLsTh, id); },
        [] { posting::VoidWorkTable(Db::main(), WorkTable::SaleLsTh); },
        "THPINTS", "THKAIQIANXIANG", "THPINTSTHDY1", "THPINTSTHDY2", 3, 4, 5, 0, 180, 80, 130,
        {{"rzbtbtn2", "修改(F9)"}, {"rzbtbtn5", "删除(F10)"}, {"rzbtbtn4", "作废(F11)"}, {"rzbtbtn13", "开钱箱(F4)"},
         {"rzbtbtn12", "日统计(F5)"}, {"rzbtbtn10", "票据查询"}, {"rzbtbtn8", "会员跟踪"}, {"rzbtbtn9", "会员消费"}}};
    // Every kind other than Sale gets the return's table.
    return k == RetailKind::Sale ? sale : giveBack;
}

}  // namespace

QPushButton* PosPickerButton(QWidget* parent, const char* name, const QString& hint)
{
    // Unfocusable and not auto-default, so Enter in a picker box never clicks it. Only the mouse
    // does.
    auto* b = named(new QPushButton(QStringLiteral("..."), parent), name);
    b->setToolTip(hint);
    b->setFixedWidth(26);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    return b;
}

void OpenByClass(const QString& screenClass, int mode, QWidget* opener)
{
    ScreenArgs args;
    args.mode = mode;
    // A null result, for an unregistered class, opens nothing. The dialog is destroyed when the
    // modal run ends.
    if (const std::unique_ptr<QDialog> screen = CreateScreen(screenClass, opener, args))
        OpenModal(*screen);
}

void WriteSaleSwitch(const QString& key, bool on, QWidget* parent)
{
    // A failure to write the config is shown by the guard, and the switch stays as clicked.
    Guarded(parent, [&] {
        IniFile config = Config();
        config.WriteBool(QStringLiteral("SALE"), key, on);
    });
}

QStringList RunDevicesAfterCommit(Db& db, qint64 bseqid, const AfterCommitDevices& d, QWidget* parent)
{
    QStringList failed;
    // Each device step fails on its own: a drawer error is logged and listed, and printing is
    // still tried.
    if (d.openDrawer) {
        try {
            devices::OpenCashDrawer(db);
        } catch (const std::exception& e) {
            LogFailure(QStringLiteral("钱箱未打开"), e);
            failed << QStringLiteral("钱箱未打开：") + ErrorText(e);
        }
    }
    // Runs whether the drawer was opened, failed or not asked for.
    if (d.afterDrawer)
        d.afterDrawer();
    if (!d.print)
        return failed;
    // The text receipt wins when both receipt kinds are set. PrintTextReceipt returns its own
    // failure lines, one per entry.
    if (d.textReceipt) {
        for (const QString& r : PrintTextReceipt(db, d.receipt))
            failed << QStringLiteral("小票未打印：") + r;
    } else if (d.dotMatrix) {
        try {
            PrintDocument(db, d.slip, bseqid, parent);
        } catch (const std::exception& e) {
            LogFailure(QStringLiteral("票据未打印"), e);
            failed << QStringLiteral("票据未打印：") + ErrorText(e);
        }
    }
    // Empty when every requested step succeeded, or when nothing was requested.
    return failed;
}

void ShowDeviceFailures(const QString& done, qint64 bseqid, const QStringList& failed, QWidget* parent)
{
    if (failed.isEmpty())
        return;
    // The first line names the action and the document number. For example, done "结算" and bseqid
    // 1001 give "本单已结算成功(单号1001)…", followed by one failure per line.
    Msg(QStringLiteral("本单已%1成功(单号%2)，可在票据查询中补打。\n").arg(done).arg(bseqid) + failed.join(QStringLiteral("\n")),
        QStringLiteral("温馨提示"), QMessageBox::Warning, QMessageBox::Ok, parent);
}

}  // namespace syt::ui
