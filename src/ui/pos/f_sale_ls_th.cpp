/*
 * Builds the retail return screen around a RetailEntry in Return mode, which owns the shared
 * header, code row, grid, totals, switches and action buttons. This class adds the
 * return-warehouse box, a progress label and the settle button. A return line takes two steps:
 * searchCode needs a warehouse and a strategy, opens the goods picker and stages the picked goods
 * with its price and quantity. addPicked then sends the staged line through AddReturnLine into the
 * grid. settle gathers the header and the shown lines into PostRetailReturn, and after a committed
 * document runs the drawer, receipt and slip devices before clearing the screen.
 */
#include "ui/pos/f_sale_ls_th.h"

#include "core/data/inifile.h"
#include "core/documents/lineedit.h"
#include "core/masterdata/codetree.h"
#include "core/masterdata/employees.h"
#include "core/masterdata/goodslist.h"
#include "core/masterdata/pricestrategy.h"
#include "core/pos/cart.h"
#include "core/pos/members.h"
#include "core/pos/receipt.h"
#include "core/pos/retail_return.h"
#include "core/posting/kinds.h"
#include "core/posting/posting.h"
#include "core/posting/worktable.h"
#include "core/shell/rights.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "ui/documents/f_xg.h"
#include "ui/kit/datebox.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/numberbox.h"
#include "ui/kit/opener.h"
#include "ui/kit/rightcheck.h"
#include "ui/kit/screens.h"
#include "ui/kit/searchmode.h"
#include "ui/masterdata/f_flwh.h"
#include "ui/masterdata/f_goods_info.h"
#include "ui/masterdata/f_price_cl.h"
#include "ui/pos/f_member.h"
#include "ui/pos/member_ui.h"
#include "ui/pos/retail_entry.h"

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

Tt_sale_ls_th::Tt_sale_ls_th(QWidget* parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_sale_ls_th"));
    // The entry is created first because every later layout step takes its widgets from it.
    m_entry = new RetailEntry(this, RetailKind::Return);
    RetailEntry& e = *m_entry;


    // Header: member, strategy, warehouse, date, salesperson.
    auto* header = named(new QFrame(this), "pnl1");
    header->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(header);
    g->setContentsMargins(6, 4, 6, 4);
    e.buildHeader(header);
    // A plain line edit despite its cbb2 name. Its text comes from pickWarehouse, and the same
    // text is later passed to AddReturnLine and PostRetailReturn.
    m_warehouse = named(new QLineEdit(header), "cbb2");
    m_warehouse->setMinimumWidth(100);
    m_warehouse->setContextMenuPolicy(Qt::NoContextMenu);  // filled by its picker only
    QPushButton* warehouseButton = PosPickerButton(header, "btn5", QStringLiteral("查询仓库信息"));
    OnClick(warehouseButton, [this] { pickWarehouse(); });
    e.layHeader(g, 0, {{"会员", e.withPicker(e.member, e.memberButton)}, {"积分", e.points}, {"等级", e.level}, {"卡号", e.card},
                       {"折扣", e.discount}});
    e.layHeader(g, 1, {{"价格策略", e.withPicker(e.strategy, e.strategyButton)},
                       {"退回仓库", e.withPicker(m_warehouse, warehouseButton)},
                       {"发生日期", e.date},
                       {"销售员", e.withPicker(e.salesperson, e.salespersonButton)}});

    // Entry row.
    auto* entry = named(new QFrame(this), "pnl2");
    entry->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(6, 4, 6, 4);
    e.buildCodeRow(entry);
    // rescan points at searchCode, so a search the entry reruns still goes through this screen's
    // warehouse and strategy checks.
    e.rescan = [this] { searchCode(); };
    OnClick(e.search, [this] { searchCode(); });
    OnClick(e.add, [this] { addPicked(); });
    // Shows the picker's progress text for the staged goods. It stays hidden until a pick and is
    // hidden again by clearPicked.
    m_progress = named(new QLabel(entry), "lbl2");
    m_progress->setStyleSheet(QStringLiteral("color: #1f4e9c; font-weight: bold;"));
    m_progress->setVisible(false);
    e.layCodeRow(row);
    row->addWidget(m_progress);

    e.buildGrid(this);

    // Buttons at the side.
    auto* side = named(new QFrame(this), "pnl3");
    side->setFrameShape(QFrame::StyledPanel);
    auto* v = new QVBoxLayout(side);
    v->setContentsMargins(4, 4, 4, 4);
    m_settle = PlainButton(side, "rzbtbtn1", QStringLiteral("退回结算(F8)"));
    m_settle->setMinimumWidth(130);
    OnClick(m_settle, [this] { settle(); });
    v->addWidget(m_settle);
    e.addActionButtons(side, v,
                       {RetailAction::Edit, RetailAction::Delete, RetailAction::Void, RetailAction::Drawer, RetailAction::DayStatistics,
                        RetailAction::BillQuery, RetailAction::MemberTracking, RetailAction::MemberConsumption});
    v->addStretch();
    auto plain = [side, v](const char* name, const QString& caption) {
        QPushButton* b = PlainButton(side, name, caption);
        b->setFocusPolicy(Qt::NoFocus);
        v->addWidget(b);
        return b;
    };
    plain("btn10", QStringLiteral("帮助"));  // does nothing
    QPushButton* quit = plain("btn1", QStringLiteral("退出"));
    quit->setFocusPolicy(Qt::TabFocus);  // Tab reaches it; a click leaves the focus in the code box
    OnClick(quit, [this] { close(); });
    m_settle->setFocusPolicy(Qt::TabFocus);  // Enter in an empty code box goes there
    m_settle->setMinimumHeight(36);

    // Totals and switches.
    auto* bottom = named(new QFrame(this), "pnl4");
    bottom->setFrameShape(QFrame::StyledPanel);
    auto* totals = new QHBoxLayout(bottom);
    e.buildTotals(bottom, totals);
    totals->addStretch();
    e.buildSwitches(bottom, totals);

    auto* middle = new QHBoxLayout;
    middle->addWidget(e.grid, 1);
    middle->addWidget(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(e.title);
    layout->addWidget(header);
    layout->addWidget(entry);
    layout->addLayout(middle, 1);
    layout->addWidget(bottom);
}

Grid* Tt_sale_ls_th::grid() const
{
    return m_entry->grid;
}

// ---------------------------------------------------------------- opening and closing

void Tt_sale_ls_th::FormShow()
{
    RetailEntry& e = *m_entry;
    // The switches and the remembered strategy are restored only when the config file exists. The
    // search mode, today's date, the grid reload and the code focus are set on every show.
    if (Config().exists()) {
        e.restoreSwitches();
        // Its own strategy, else the till's: the proposed prices are those the till sold at.
        Guarded(this, [this] {
            QString s = RememberedStrategy(Db::main(), int(PriceStrategyPickerMode::SaleLsTh));
            if (s.isEmpty())
                s = RememberedStrategy(Db::main(), int(PriceStrategyPickerMode::Pos));
            m_entry->strategy->setText(s);
        });
    }
    e.restoreSearchMode();
    e.date->setDate(Now().date());
    e.reload();
    e.focusCode();
}

// ---------------------------------------------------------------- lines

void Tt_sale_ls_th::clearPicked()
{
    // Clears the staged pick: quantity, price, code and goods id. With the goods id reset, a later
    // addPicked with nothing staged passes goods id 0.
    RetailEntry& e = *m_entry;
    e.quantity->clear();
    e.price->clear();
    e.code->clear();
    e.pickedGoods.reset();
    m_progress->clear();
    m_progress->setVisible(false);
}

void Tt_sale_ls_th::searchCode()
{
    RetailEntry& e = *m_entry;
    // Without a warehouse the search stops before the picker opens and focus moves to the
    // warehouse box. keepScan is called before the message is shown.
    if (m_warehouse->text().trimmed().isEmpty()) {
        e.keepScan();
        ShowMessage(QStringLiteral("请选择需要存放的仓库,可随时变动存放仓库"), this);
        m_warehouse->setFocus();
        return;
    }
    // Without a strategy every proposed price would be 0: ask for one, as the till does.
    if (e.strategyRefused())
        return;
    GoodsPickRequest r;
    r.mode = GoodsPickerMode::SaleLsTh;
    r.searchIndex = e.modes->currentIndex();
    r.code = e.code->text();
    r.priceStrategy = e.strategy->text();
    const GoodsPickOutcome o = PickGoods(r, this);
    // The picker may rewrite the code box even when nothing was chosen. With no choice, focus
    // returns to the code box.
    if (o.codeBox)
        e.code->setText(*o.codeBox);
    if (!o.choice) {
        e.focusCode();
        return;
    }
    m_progress->setText(o.choice->progressText);
    m_progress->setVisible(true);
    e.pickedGoods = o.choice->goodsid;
    // A choice without a price proposes "0". The quantity arrives as text from the picker and is
    // selected so it can be overwritten.
    e.price->setText(o.choice->price.value_or(QStringLiteral("0")));
    e.quantity->setText(o.choice->quantity);
    e.quantity->setFocus();
    e.quantity->selectAll();
}

void Tt_sale_ls_th::addPicked()
{
    RetailEntry& e = *m_entry;
    // With nothing staged the goods id is 0 and is still handed to AddReturnLine; lineAdded
    // decides from its result whether to go on. After a success the grid reloads with the row
    // count taken before the reload.
    const int goodsid = e.pickedGoods.value_or(0);
    if (!e.lineAdded(AddReturnLine(Db::main(), goodsid, m_warehouse->text(), e.price->text(), e.quantity->text())))
        return;
    clearPicked();
    e.focusCode();
    e.reload(e.grid->rowCount());
}

// ---------------------------------------------------------------- posting

void Tt_sale_ls_th::settle()
{
    RetailEntry& e = *m_entry;
    Db& db = Db::main();
    // The posting is built from the header boxes and the lines as shown in the grid.
    RetailReturnEntry entry;
    entry.warehouse = m_warehouse->text();
    entry.card = e.card->text();
    entry.salesperson = e.salesperson->text();
    entry.businessDate = e.date->dateOrNull();
    entry.shown = e.shownLines();
    PostedRetailReturn posted;
    try {
        posted = PostRetailReturn(db, entry);
    } catch (const posting::Refusal& r) {
        // Only a warehouse refusal moves the focus. Every refusal reloads the grid with the
        // current row index.
        ShowMessage(ErrorText(r), this);
        if (r.field() == posting::EntryField::Warehouse)
            m_warehouse->setFocus();
        e.reload(e.grid->currentRowIndex());
        return;
    } catch (const std::exception& ex) {
        // Any other exception shows the failure text and leaves the header and grid untouched.
        ShowFailure(RetailReturnFailureText(), ex, this);
        return;
    }
    if (posted.bseqid == 0)
        return;  // nothing to return: nothing happens
    // afterCommit reads member, card and points from the header boxes, so it runs before
    // clearAfterPosting.
    const QStringList failed = afterCommit(posted.bseqid, posted.czrq);
    e.clearAfterPosting();
    e.reload();
    e.focusCode();
    // Said whether or not a receipt printed: the grid empties either way, and the cashier
    // pays the refund out of the drawer.
    const QString done = RetailReturnPostedText(posted);
    // Each entry of failed goes on its own line after the reprint hint, and the box becomes a
    // warning.
    if (failed.isEmpty())
        Msg(done, QStringLiteral("温馨提示"), QMessageBox::Information, QMessageBox::Ok, this);
    else
        Msg(done + QStringLiteral("，可在票据查询中补打。\n") + failed.join(QStringLiteral("\n")), QStringLiteral("温馨提示"),
            QMessageBox::Warning, QMessageBox::Ok, this);
}

QStringList Tt_sale_ls_th::afterCommit(qint64 bseqid, const QDateTime& czrq)
{
    RetailEntry& e = *m_entry;
    Db& db = Db::main();
    ReturnReceiptFigures f;
    f.member = e.member->text();
    f.card = e.card->text();
    f.points = e.points->text();
    f.operatorCaption = QStringLiteral("操作员:") + Session::current().name;
    f.printed = czrq;
    f.bseqid = bseqid;
    AfterCommitDevices d;
    d.openDrawer = e.drawer->isChecked();
    d.print = e.print->isChecked();
    d.textReceipt = e.textReceipt->isChecked();
    // Dot-matrix output needs the config file to exist as well as its switch.
    d.dotMatrix = e.dotMatrix->isChecked() && Config().exists();
    // The slip comes from the RetailReturn business kind.
    d.slip = posting::KindOf(posting::BusinessKind::RetailReturn).slip;
    // Ignores the receipt settings and builds the return receipt from the figures gathered above
    // for whatever output it is given.
    d.receipt = [&](const ReceiptSettings&, ReceiptOutput o) { return ReturnReceipt(db, o, f); };
    return RunDevicesAfterCommit(db, bseqid, d, this);
}

// ---------------------------------------------------------------- pickers and keys

void Tt_sale_ls_th::pickWarehouse()
{
    // A cancelled pick leaves the warehouse unchanged and sends focus to the code box. A pick sets
    // the warehouse and then calls choiceMade.
    const std::optional<QString> store = PickCategory(CategoryEditorMode::SaleLsThStore, this);
    if (!store) {
        m_entry->focusCode();
        return;
    }
    m_warehouse->setText(*store);
    m_entry->choiceMade();
}

bool Tt_sale_ls_th::FormKeyDown(QKeyEvent* ev)
{
    if (Tt_base_1::FormKeyDown(ev))
        return true;
    RetailEntry& e = *m_entry;
    // The picker boxes take Backspace and Enter only from the keyboard.
    if (e.pickerBoxSwallows(ev, {m_warehouse}))
        return true;
    // Line keys handled by the entry take precedence over F8 and Enter.
    if (e.runLineKey(ev->key()))
        return true;
    if (ev->key() == Qt::Key_F8) {
        Guarded(this, [this] { settle(); });
        return true;
    }
    if (!IsEnter(ev))
        return false;
    // Enter on the member box always opens its picker. On strategy, warehouse and salesperson, a
    // filled box moves on (salesperson → strategy → warehouse → code) and an empty one opens its
    // picker.
    const auto filled = [](QLineEdit* b) { return !b->text().trimmed().isEmpty(); };
    if (InFocus(e.member)) {
        Guarded(this, [&e] { e.pickMember(); });
    } else if (InFocus(e.strategy)) {
        if (filled(e.strategy))
            m_warehouse->setFocus();
        else
            Guarded(this, [&e] { e.pickStrategy(); });
    } else if (InFocus(m_warehouse)) {
        if (filled(m_warehouse))
            e.focusCode();
        else
            Guarded(this, [this] { pickWarehouse(); });
    } else if (InFocus(e.date)) {
        e.focusCode();
    } else if (InFocus(e.salesperson)) {
        if (filled(e.salesperson))
            e.strategy->setFocus();
        else
            Guarded(this, [&e] { e.pickSalesperson(); });
    } else if (InFocus(e.code)) {
        // Enter on an empty code box reloads the grid and moves to 退回结算 only when there are lines.
        if (filled(e.code)) {
            Guarded(this, [this] { searchCode(); });
        } else {
            e.reload();
            if (e.grid->rowCount() > 0)
                m_settle->setFocus();
        }
    } else if (e.enterMovesAlongTheRow()) {
    } else if (InFocus(e.add)) {
        Guarded(this, [this] { addPicked(); });
    } else if (InFocus(m_settle)) {
        Guarded(this, [this] { settle(); });
    } else {
        // Enter anywhere else is left to the default handling.
        return false;
    }
    return true;
}

}  // namespace syt::ui
