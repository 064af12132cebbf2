/*
 * Builds the document entry screen on the widgets Tt_base provides. It adds the money row, the
 * warehouse picker, the search-mode and quantity/price boxes, the grid columns and footer, and the
 * action buttons, then connects each button and key to a handler. Goods flow from the subclass's
 * findGoods through pickGoods, which holds the goods in m_pickedGoods, to addPicked. addPicked
 * writes a work-table line and reloads the grid. 结算金额 follows the grid's fourth footer item, the
 * amount sum. post() hands entry() to the configured posting function, maps a Refusal back to the
 * box it names, and prints the slip only after a document number comes back.
 */
#include "ui/documents/document_screen.h"

#include "core/data/inifile.h"
#include "core/masterdata/codetree.h"
#include "core/masterdata/employees.h"
#include "core/masterdata/partners.h"
#include "core/posting/worktable.h"
#include "core/printing/document.h"
#include "core/util/clock.h"
#include "core/util/numbers.h"
#include "ui/documents/f_xg.h"
#include "ui/kit/datebox.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/rightcheck.h"
#include "ui/kit/screens.h"
#include "ui/kit/searchmode.h"
#include "ui/kit/waitwindow.h"
#include "ui/masterdata/f_company_info.h"
#include "ui/masterdata/f_flwh.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace syt::ui {

using namespace documents;
using namespace posting;

namespace {

// The code box's search mode, remembered in the screen's section; 按[代号] takes digits only.
SearchModeSetting codeSearch(const DocumentConfig& c)
{
    // The restore in FormShow and the combo's change handler both build this setting, so they read
    // and write the same section and key.
    return {.section = c.searchSection, .key = QStringLiteral("CHAXUN"), .digitsItem = 4, .clearCode = c.clearCodeOnSearchMode};
}

// Paid is used for the header money boxes; Signed is used for quantity and price.
NumberBox* numberBox(QWidget* parent, const char* name, int width, NumberRule rule)
{
    auto* b = new NumberBox(parent, name, rule);
    b->setFixedWidth(width);
    return b;
}

// NoFocus keeps the focus in the box beside the button, so the Enter chain in focusAfterEnter
// never lands on a picker button.
QToolButton* pickerButton(QWidget* parent, const char* name, const QString& hint)
{
    auto* b = named(new QToolButton(parent), name);
    b->setText(QStringLiteral("..."));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// With autoDefault off, a focused button does not become the dialog's default, so Enter in a box
// is not taken as a click on it.
QPushButton* actionButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = named(new QPushButton(caption, parent), name);
    b->setFlat(true);
    b->setAutoDefault(false);
    return b;
}

// Both the main Return key and the keypad Enter count.
bool isEnter(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

}  // namespace

// m_config is initialised before the body runs, so c refers to the stored copy that every handler
// later reads. All widgets exist before the connections at the end are made.
DocumentScreen::DocumentScreen(DocumentConfig config, QWidget* parent) : Tt_base(parent), m_config(std::move(config))
{
    const DocumentConfig& c = m_config;
    setWindowTitle(c.title);
    title->setText(c.title);
    partnerLabel->setText(c.partnerLabel);
    partnerButton->setToolTip(c.partnerHint);
    handlerLabel->setText(QStringLiteral("经办人"));
    handlerButton->setToolTip(c.handlerHint);
    remarkLabel->setText(QStringLiteral("摘要"));

    // The header's money row: 结算金额, 优惠金额 and the account.
    settledLabel = named(new QLabel(QStringLiteral("结算金额"), headerPanel), "cxlbl7");
    settledBox = numberBox(headerPanel, "cxclcdt3", 90, NumberRule::Paid());
    // The money boxes start at "0" rather than blank; editingFinished and post() restore that "0"
    // whenever the box is emptied.
    settledBox->setText(QStringLiteral("0"));
    discountLabel = named(new QLabel(QStringLiteral("优惠金额"), headerPanel), "cxlbl8");
    discountBox = numberBox(headerPanel, "cxclcdt4", 80, NumberRule::Paid());
    discountBox->setText(QStringLiteral("0"));
    accountLabel = named(new QLabel(c.accountLabel, headerPanel), "cxlbl9");
    accountBox = named(new QLineEdit(headerPanel), "cxtxtdt5");
    accountBox->setFixedWidth(120);
    accountButton = pickerButton(headerPanel, "btn13", c.accountHint);
    auto* money = new QHBoxLayout;
    money->setSpacing(2);
    money->addWidget(settledBox);
    money->addSpacing(8);
    money->addWidget(discountLabel);
    money->addWidget(discountBox);
    money->addSpacing(8);
    money->addWidget(accountLabel);
    money->addWidget(accountBox);
    money->addWidget(accountButton);
    money->addStretch();
    // The money row is row 2 of the header grid: its label sits in column 0 and the boxes in
    // column 1.
    headerFields->addWidget(settledLabel, 2, 0);
    headerFields->addLayout(money, 2, 1);
    headerPanel->setFixedHeight(108);

    // The warehouse with its label and picker.
    warehouseLabel = named(new QLabel(c.warehouseLabel, warehousePanel), "cxlbl10");
    warehouseButton = pickerButton(warehousePanel, "btn9", c.warehouseHint);
    // The box is editable so that a typed or picked name not yet in the list still shows. It is
    // taken out of its grid cell and put back inside a row with its picker, stretching to take the
    // spare width.
    warehouseBox->setEditable(true);
    warehouseFields->removeWidget(warehouseBox);
    auto* store = new QHBoxLayout;
    store->setSpacing(2);
    store->addWidget(warehouseBox, 1);
    store->addWidget(warehouseButton);
    warehouseFields->addWidget(warehouseLabel, 0, 0);
    warehouseFields->addLayout(store, 0, 1);
    warehousePanel->setFixedWidth(240);

    // The code row: search mode, code, quantity, price, add; the hint above it.
    searchModes = named(new QComboBox(codePanel), "cbb3");
    searchModes->addItems(c.searchModes);
    // No mode is selected until FormShow restores the remembered one.
    searchModes->setCurrentIndex(-1);
    codeRow->insertWidget(0, searchModes);
    quantityLabel = named(new QLabel(QStringLiteral("数量"), codePanel), "cxlbl11");
    quantityBox = numberBox(codePanel, "cxclcdt1", 70, NumberRule::Signed());
    priceLabel = named(new QLabel(QStringLiteral("单价"), codePanel), "cxlbl12");
    priceBox = numberBox(codePanel, "cxclcdt2", 80, NumberRule::Signed());
    // The four widgets go in before the add button, giving the order quantity label, quantity,
    // price label, price, add.
    const int at = codeRow->indexOf(addButton);
    codeRow->insertWidget(at, quantityLabel);
    codeRow->insertWidget(at + 1, quantityBox);
    codeRow->insertWidget(at + 2, priceLabel);
    codeRow->insertWidget(at + 3, priceBox);
    addButton->setText(c.addCaption);
    // The hint sits above the code row and stays hidden until pickGoods names a goods.
    pickedHint = named(new QLabel(bodyPanel), "lbl1");
    QPalette hp = pickedHint->palette();
    hp.setColor(QPalette::WindowText, Qt::darkBlue);
    pickedHint->setPalette(hp);
    pickedHint->hide();
    linesColumn->insertWidget(linesColumn->indexOf(codePanel), pickedHint);

    // Lines.
    linesGrid->setColumns({
        {QStringLiteral("代号"), QStringLiteral("goodsid"), 40},
        {c.companyCaption, QStringLiteral("company"), 110},
        {QStringLiteral("规格/型号"), QStringLiteral("cc"), 70},
        {QStringLiteral("厂家/产地"), QStringLiteral("spec"), 70},
        {QStringLiteral("色号"), QStringLiteral("jj"), 50},
        {QStringLiteral("等级"), QStringLiteral("color"), 50},
        {QStringLiteral("单位"), QStringLiteral("unit"), 35},
        {QStringLiteral("数量"), QStringLiteral("total"), 60, QStringLiteral("0.00")},
        {c.priceCaption, QStringLiteral("price"), 60, QStringLiteral("0.00")},
        {QStringLiteral("金额"), QStringLiteral("amount"), 70, QStringLiteral("0.00")},
        {c.storeCaption, QStringLiteral("store"), 70},
    });
    // The items are read by position elsewhere. Index 0, the quantity sum, and index 3, the amount
    // sum, feed entry(); index 3 also feeds resetSettled and discountChanged. Reordering these
    // items changes what those methods read.
    linesGrid->setFooterItems({
        {FooterItem::Sum, QStringLiteral("total"), QStringLiteral("0.00"), QStringLiteral("total")},
        {FooterItem::Sum, QString(), QStringLiteral("0.00"), QString()},
        {FooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("goodsid")},
        {FooterItem::Sum, QStringLiteral("amount"), QStringLiteral("0.00"), QStringLiteral("amount")},
    });

    // The action column and the title strip.
    editButton->setText(QStringLiteral("修改(F9)"));
    deleteButton->setText(c.deleteCaption);
    voidButton->setText(c.voidCaption);
    postButton->setText(c.postCaption);
    upperHistoryButton = actionButton(actionPanel, "btn14", c.upperHistory.caption);
    lowerHistoryButton = actionButton(actionPanel, "btn15", c.lowerHistory.caption);
    orderButton = actionButton(actionPanel, "btn16", c.orderCaption);
    importButton = actionButton(actionPanel, "btn18", QStringLiteral("数据导入 "));
    actionColumn->insertWidget(0, upperHistoryButton);
    actionColumn->insertWidget(1, lowerHistoryButton);
    actionColumn->insertWidget(2, orderButton);
    actionColumn->insertWidget(3, importButton);
    // Visibility comes from the config; FormShow then enables each button only when its target
    // screen is registered.
    orderButton->setVisible(c.orderTakeOver);
    importButton->setVisible(c.dataImport);
    designButton = actionButton(titleBar, "btn12", QStringLiteral("报表设计"));
    // The design button goes just before the help button in the title strip.
    titleStrip->insertWidget(titleStrip->indexOf(helpButton), designButton);

    // OnClick runs each handler; the grid double-click and the print switch are wrapped in Guarded
    // by hand.
    OnClick(partnerButton, [this] { pickPartner(); });
    OnClick(handlerButton, [this] { pickHandler(); });
    OnClick(warehouseButton, [this] { pickWarehouse(); });
    OnClick(accountButton, [this] { pickAccount(); });
    OnClick(searchButton, [this] { findGoods(); });
    OnClick(addButton, [this] { addPicked(); });
    OnClick(editButton, [this] { editLine(); });
    OnClick(deleteButton, [this] { deleteLine(); });
    OnClick(voidButton, [this] { voidDocument(); });
    OnClick(postButton, [this] { post(); });
    OnClick(designButton, [this] { designReport(); });
    OnClick(upperHistoryButton, [this] { showUpperHistory(); });
    OnClick(lowerHistoryButton, [this] { showLowerHistory(); });
    OnClick(orderButton, [this] { takeOverOrder(); });
    OnClick(importButton, [this] { importLines(); });
    connect(linesGrid, &Grid::gridDoubleClicked, this, [this] { Guarded(this, [this] { editLine(); }); });
    ConnectSearchMode(searchModes, codeBox, codeSearch(m_config));
    connect(printSlip, &QCheckBox::clicked, this, [this] { Guarded(this, [this] { savePrintSwitch(); }); });
    // textEdited fires only on user typing, not on setText, so resetSettled setting 结算金额 never
    // loops back here.
    connect(discountBox, &QLineEdit::textEdited, this, [this] { discountChanged(); });
    // Leaving a money box blank puts its "0" back, so the posting never reads an empty amount.
    for (QLineEdit* b : {settledBox, discountBox})
        connect(b, &QLineEdit::editingFinished, this, [b] {
            if (b->text().trimmed().isEmpty())
                b->setText(QStringLiteral("0"));
        });
}

void DocumentScreen::FormShow()
{
    const IniFile ini = Config();
    // Without a config.ini the switch starts unchecked; with one, a missing key defaults to
    // checked.
    printSlip->setChecked(ini.exists() && ini.ReadBool(QStringLiteral("PRINTS"), m_config.printKey, true));
    RestoreSearchMode(searchModes, codeBox, codeSearch(m_config), MissingMode::NoneWithoutFile);
    // The lines must load before resetSettled, which reads their footer total.
    reloadLines();
    dateBox->setDateOrEmpty(Now().date());
    // A button whose screen no area has registered stays off.
    upperHistoryButton->setEnabled(ScreenRegistered(m_config.upperHistory.screenClass));
    lowerHistoryButton->setEnabled(ScreenRegistered(m_config.lowerHistory.screenClass));
    orderButton->setEnabled(ScreenRegistered(QStringLiteral("Tt_store_info")));
    importButton->setEnabled(ScreenRegistered(QStringLiteral("Tt_qcdr")));
    // The account picker needs the Tt_yh_detail name picker to be registered; the handler picker
    // needs the employee picker.
    accountButton->setEnabled(NamePickerRegistered(QStringLiteral("Tt_yh_detail")));
    handlerButton->setEnabled(EmployeePickerRegistered());
    focusCode();
    resetSettled();
}

void DocumentScreen::reloadLines()
{
    // The grid shows the rows of this screen's work table, using the statement the posting layer
    // builds for that table.
    linesGrid->loadStatement(WorkLinesSql(m_config.table));
}

void DocumentScreen::resetSettled()
{
    // This is the amount sum's text. For example, lines of 2 × 5.5 and 1 × 3 give "14.00", which
    // becomes 结算金额. With no footer text the box gets "0".
    const QString total = linesGrid->footerText(3);
    settledBox->setText(total.isEmpty() ? QStringLiteral("0") : total);
}

void DocumentScreen::discountChanged()
{
    // When the config turns this off, typing a discount leaves 结算金额 alone.
    if (!m_config.discountMovesSettled)
        return;
    // Clearing the discount while typing puts "0" back at once, so the subtraction below always
    // has a number.
    if (discountBox->text().trimmed().isEmpty())
        discountBox->setText(QStringLiteral("0"));
    const QVariant total = linesGrid->footerValue(3);
    // Rounded as the footer shows the total (half up), not by the binary "%.2f".
    const double discount = StrToFloatDef(discountBox->text().trimmed(), 0);
    // Example: a total of 120.5 and a discount of "20" give "100.50". When there is no total
    // value, the box is set to "0".
    settledBox->setText(total.isValid() ? FormatFloat(QStringLiteral("0.00"), total.toDouble() - discount) : QStringLiteral("0"));
}

DocumentEntry DocumentScreen::entry() const
{
    // The header fields are taken as the boxes' raw text; parsing and checking them is left to the
    // configured posting function.
    DocumentEntry e;
    e.partner = partnerBox->text();
    e.handler = handlerBox->text();
    e.warehouse = warehouseBox->currentText();
    e.date = dateBox->dateOrNull();
    e.remark = remarkBox->text();
    e.settled = settledBox->text();
    e.discount = discountBox->text();
    e.account = accountBox->text();
    // What the grid shows: the posting refuses lines another program changed since.
    e.shown = ShownLines{linesGrid->rowCount(), linesGrid->footerValue(3).toDouble(), linesGrid->footerValue(0).toDouble()};
    return e;
}

// This maps a refusal's field to its box. The stock fields have no box here, so nothing is focused
// unless a subclass override handles them.
void DocumentScreen::focusField(EntryField field)
{
    QWidget* w = nullptr;
    switch (field) {
    case EntryField::Partner: w = partnerBox; break;
    case EntryField::Handler: w = handlerBox; break;
    case EntryField::Warehouse: w = warehouseBox; break;
    case EntryField::Date: w = dateBox; break;
    case EntryField::Remark: w = remarkBox; break;
    case EntryField::Settled: w = settledBox; break;
    case EntryField::Discount: w = discountBox; break;
    case EntryField::Account: w = accountBox; break;
    case EntryField::Lines: w = linesGrid; break;
    case EntryField::None:
    case EntryField::CostRule:         // the stock screens' own boxes
    case EntryField::TargetWarehouse: break;
    }
    if (w)
        w->setFocus();
}

void DocumentScreen::pickPartner()
{
    // When no choice comes back, the box keeps its text.
    if (const std::optional<PartnerChoice> c = PickPartner(CompanyPickerMode(m_config.companyPickerMode), this))
        partnerBox->setText(c->companyinfo);
}

void DocumentScreen::pickHandler()
{
    if (const std::optional<QString> name = PickEmployeeName(m_config.employeePickerMode, this)) {
        handlerBox->setText(*name);
        // Where the picker's mode sends the focus next (the order screens: 摘要).
        const QString next = EmployeePickTargetOf(m_config.employeePickerMode).focusBox;
        // The next box is looked up by objectName. An empty name, or a name with no matching
        // child, leaves the focus where it is.
        if (QWidget* w = next.isEmpty() ? nullptr : findChild<QWidget*>(next))
            w->setFocus();
    }
}

void DocumentScreen::pickWarehouse()
{
    // setEditText shows the chosen name even when the dropdown list does not hold it.
    if (const std::optional<QString> store = PickCategory(CategoryEditorMode(m_config.categoryEditorMode), this)) {
        warehouseBox->setEditText(*store);
        // By default the focus goes to the code box; a screen can send it elsewhere by overriding
        // focusAfterWarehousePick.
        focusAfterWarehousePick()->setFocus();
    }
}

QWidget* DocumentScreen::focusAfterWarehousePick()
{
    return codeBox;
}

void DocumentScreen::pickAccount()
{
    if (const std::optional<QString> name = PickName(QStringLiteral("Tt_yh_detail"), m_config.accountPickerMode, this))
        accountBox->setText(*name);
}

void DocumentScreen::refillWarehouses()
{
    // clear() would wipe the edited text as well, so the text is saved and set again after the
    // list is refilled.
    const QString current = warehouseBox->currentText();
    warehouseBox->clear();
    warehouseBox->addItems(WarehouseNames(Db::main()));
    warehouseBox->setEditText(current);
}

void DocumentScreen::pickGoods(int goodsid, const QString& hint, const QString& quantity, const std::optional<QString>& price)
{
    m_pickedGoods = goodsid;
    pickedHint->setText(hint);
    pickedHint->show();
    // Without a price, the box keeps what it held. After an add it is blank, and addPicked then
    // turns blank into "0".
    if (price)
        priceBox->setText(*price);
    quantityBox->setText(quantity);
    quantityBox->selectAll();
    quantityBox->setFocus();
}

void DocumentScreen::focusCode()
{
    codeBox->setFocus();
    codeBox->selectAll();
}

void DocumentScreen::addPicked()
{
    // Nothing is picked yet, or the last pick was already added.
    if (!m_pickedGoods) {
        ShowMessage(QStringLiteral("请重新选择商品信息！"), this);
        focusCode();
        return;
    }
    if (priceBox->text().trimmed().isEmpty())
        priceBox->setText(QStringLiteral("0"));
    // A blank quantity, or the exact text "0" unless zeroIsQuantity is set, becomes 1. A typed "5"
    // stays 5.
    if (quantityBox->text().trimmed().isEmpty()
        || (quantityBox->text().trimmed() == QLatin1String("0") && !m_config.zeroIsQuantity))
        quantityBox->setText(QStringLiteral("1"));
    bool priceOk = false, quantityOk = false;
    NewWorkLine line;
    line.goodsid = *m_pickedGoods;
    line.store = warehouseBox->currentText().trimmed();
    line.price = StrToFloat(priceBox->text().trimmed(), &priceOk);
    line.quantity = StrToFloat(quantityBox->text().trimmed(), &quantityOk);
    // The quantity is reported first when both fail, and the focus goes to whichever box failed.
    if (!quantityOk || !priceOk) {
        ShowMessage(quantityOk ? QStringLiteral("请输入有效的单价") : QStringLiteral("请输入有效的数量"), this);
        (quantityOk ? priceBox : quantityBox)->setFocus();
        return;
    }
    // The product is checked before anything is written; for example, quantity 3 at price 2.5
    // tests 7.5.
    if (!NumberInRange(line.price * line.quantity)) {
        ShowMessage(LineAmountRefusal(), this);
        quantityBox->setFocus();
        return;
    }
    // The subclass may fill in more of the line, such as the warehouse or goods texts, before it
    // is written.
    completeLine(line);
    // A zero result means no line was written. The pick stays pending so the clerk can retry after
    // checking.
    if (AddWorkLine(Db::main(), m_config.table, line) == 0) {
        ShowMessage(QStringLiteral("请检查商品信息后重新录入！"), this);
        focusCode();
        return;
    }
    quantityBox->clear();
    priceBox->clear();
    pickedHint->hide();
    pickedHint->clear();
    // Clearing the pick makes a second add without a new search refuse with the message at the
    // top.
    m_pickedGoods.reset();
    lineAdded();
    reloadLines();
    // The new line is expected to be the last row, and it is selected so the clerk sees it.
    linesGrid->setCurrentRowIndex(linesGrid->rowCount() - 1);
    resetSettled();
    focusCode();
}

void DocumentScreen::editLine()
{
    // With no lines there is nothing to edit, so F9 and double-click do nothing.
    if (linesGrid->rowCount() == 0)
        return;
    const int row = linesGrid->currentRowIndex();
    // The row is captured before the modal editor opens, so after its callback reloads the grid
    // the same position is selected again.
    Tt_xg xg(m_config.lineEditorMode, linesGrid->currentValue(QStringLiteral("ID")).toLongLong(), [this, row] {
        reloadLines();
        linesGrid->setCurrentRowIndex(row);
        resetSettled();
    }, this);
    OpenModal(xg);
}

void DocumentScreen::deleteLine()
{
    if (linesGrid->rowCount() == 0)
        return;
    // The current line's goods text goes into the confirmation question.
    const QString goods = linesGrid->currentValue(QStringLiteral("goods")).toString();
    if (Msg(QStringLiteral("确定删除") + goods + QStringLiteral("吗？"), QStringLiteral("小提示"), QMessageBox::Question,
            QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    // The line is deleted by its work-table ID, not by grid position.
    DeleteWorkLine(Db::main(), m_config.table, linesGrid->currentValue(QStringLiteral("ID")).toLongLong());
    reloadLines();
    resetSettled();
}

void DocumentScreen::voidDocument()
{
    if (Msg(m_config.voidQuestion, QStringLiteral("小提示"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    // Voiding clears this screen's whole work table, not just the current line.
    VoidWorkTable(Db::main(), m_config.table);
    reloadLines();
    resetSettled();
}

void DocumentScreen::post()
{
    // Blank money boxes become "0" before entry() reads them.
    for (QLineEdit* b : {settledBox, discountBox})
        if (b->text().trimmed().isEmpty())
            b->setText(QStringLiteral("0"));
    qint64 bseqid = 0;
    try {
        // The guard's destructor runs as the stack unwinds, so the wait window is gone before any
        // catch handler shows a message.
        WaitGuard wait{QString()};
        // The callback is how the posting reports its progress; each text it passes replaces the
        // wait window's text.
        bseqid = m_config.post(Db::main(), entry(), [](const QString& text) { ShowWait(text); });
    } catch (const Refusal& r) {
        // The lines as they now are, for the clerk to check: changed by another program, or
        // moved to the warehouse added under the one the box names.
        if (r.field() == EntryField::Lines || r.field() == EntryField::Warehouse)
            reloadLines();
        ShowMessage(r.message(), this);
        // The focus lands on the box that caused the refusal, when this screen has one.
        focusField(r.field());
        return;
    } catch (const std::exception& e) {
        // The posting was rolled back; the lines stay for another try.
        reloadLines();
        ShowFailure(m_config.failureText, e, this);
        return;
    }
    // After a successful posting, the grid shows what the posting left in the work table.
    reloadLines();
    // A zero document number means nothing was posted, so nothing is recorded or printed.
    if (bseqid == 0)
        return;
    // lastPosted() keeps this number even when no slip is printed.
    m_lastPosted = bseqid;
    if (!printSlip->isChecked())
        return;
    // After the commit: a slip that fails to print is reported and the document stands.
    try {
        PrintDocument(Db::main(), m_config.templateName, bseqid, this);
    } catch (const std::exception& e) {
        ShowError(e, this,
                  QStringLiteral("单据%1已经审核，打印票据没有成功，可以在单据目录中重新打印：").arg(bseqid));
    }
}

void DocumentScreen::designReport()
{
    // The design sample is the last document of the slip's business type, or of the template name
    // when ywlx is empty. Its rows and values fill the designer.
    const qint64 last = LastDocumentOf(Db::main(), m_config.ywlx.isEmpty() ? m_config.templateName : m_config.ywlx);
    DesignReportTemplate(m_config.templateName, printing::DocumentPrintRows(Db::main(), last), this,
                         printing::DocumentPrintValues(Db::main(), last));
}

void DocumentScreen::history(const HistoryButton& h)
{
    // Both history reports are keyed by the partner, so the partner box must be filled first.
    if (partnerBox->text().trimmed().isEmpty()) {
        ShowMessage(m_config.noPartnerForHistory, this);
        partnerBox->setFocus();
        return;
    }
    // The button's managerWording picks which refusal wording the right check shows.
    if (!RightCheck(h.right, h.managerWording ? RefusalWording::B : RefusalWording::A, this))
        return;
    ScreenArgs args;
    args.mode = h.mode;
    args.key = partnerBox->text();
    // When the class cannot be created, nothing opens.
    if (std::unique_ptr<QDialog> screen = CreateScreen(h.screenClass, this, args))
        OpenModal(*screen);
}

void DocumentScreen::showUpperHistory()
{
    history(m_config.upperHistory);
}

void DocumentScreen::showLowerHistory()
{
    history(m_config.lowerHistory);
}

void DocumentScreen::takeOverOrder()
{
    ScreenArgs args;
    // The register lists the partner's purchase orders (11) or, for the delivery, sales orders (12).
    args.mode = m_config.table == posting::WorkTable::SaleCk ? 12 : 11;
    args.key = partnerBox->text();
    if (std::unique_ptr<QDialog> screen = CreateScreen(QStringLiteral("Tt_store_info"), this, args)) {
        OpenModal(*screen);
        // The register may have added lines to the work table, so the grid and 结算金额 are refreshed
        // once it closes.
        reloadLines();
        resetSettled();
    }
}

void DocumentScreen::importLines()
{
    if (!RightCheck(QStringLiteral("数据导入"), RefusalWording::B, this))
        return;
    ScreenArgs args;
    // Mode 2 is the import screen's mode used by the document screens.
    args.mode = 2;
    if (std::unique_ptr<QDialog> screen = CreateScreen(QStringLiteral("Tt_qcdr"), this, args)) {
        OpenModal(*screen);
        reloadLines();
        resetSettled();
    }
}

void DocumentScreen::savePrintSwitch()
{
    // This writes the same PRINTS key that FormShow reads, so the switch keeps its state for the
    // next opening.
    Config().WriteBool(QStringLiteral("PRINTS"), m_config.printKey, printSlip->isChecked());
    if (m_config.focusCodeOnPrintClick)
        focusCode();
}

bool DocumentScreen::isPickerBox(QObject* o) const
{
    // The warehouse combo's line edit is checked too, because the focus sits in the line edit when
    // the combo is edited.
    return o == partnerBox || o == handlerBox || o == accountBox || o == warehouseBox || o == warehouseBox->lineEdit();
}

// Two Enter chains run here. Partner, handler, warehouse goes on to the code box. 结算金额, 优惠金额,
// account goes on to the code box as well. Quantity leads to price, then to the add button.
QWidget* DocumentScreen::focusAfterEnter(QWidget* from)
{
    if (from == partnerBox)
        return handlerBox;
    if (from == handlerBox)
        return warehouseBox;
    if (from == warehouseBox || from == warehouseBox->lineEdit() || from == accountBox || from == dateBox
        || from == remarkBox)
        return codeBox;
    if (from == settledBox)
        return discountBox;
    if (from == discountBox)
        return accountBox;
    if (from == quantityBox)
        return priceBox;
    if (from == priceBox)
        return addButton;
    if (from == linesGrid && m_config.enterInGrid)
        return codeBox;
    return nullptr;
}

bool DocumentScreen::FormKeyDown(QKeyEvent* e)
{
    // The base class gets the key first; when it takes the key, none of the screen's keys run.
    if (Tt_base::FormKeyDown(e))
        return true;
    // The keypad modifier is allowed so that a plain F key counts even when the keypad flag is
    // reported with it.
    if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier) {
        const std::function<void()> keys[] = {[this] { post(); }, [this] { editLine(); }, [this] { deleteLine(); },
                                              [this] { voidDocument(); }};
        // F8 posts, F9 edits, F10 deletes and F11 voids; any other key gives -1.
        const int fkey = e->key() == Qt::Key_F8 ? 0 : e->key() == Qt::Key_F9 ? 1 : e->key() == Qt::Key_F10 ? 2
                                                                                   : e->key() == Qt::Key_F11 ? 3 : -1;
        if (fkey >= 0) {
            Guarded(this, keys[fkey]);
            return true;
        }
    }
    QWidget* f = focusWidget();
    if (!f)
        return false;
    if (isEnter(e)) {
        // A box its picker fills: empty opens the picker, filled moves on.
        const std::pair<QWidget*, std::function<void()>> pickers[] = {
            {partnerBox, [this] { pickPartner(); }}, {handlerBox, [this] { pickHandler(); }},
            {warehouseBox, [this] { pickWarehouse(); }},     {warehouseBox->lineEdit(), [this] { pickWarehouse(); }},
            {accountBox, [this] { pickAccount(); }}};
        // Enter in a picker box opens its picker while the box is empty, and moves on once it is
        // filled.
        for (const auto& [box, pick] : pickers) {
            if (f != box)
                continue;
            // The warehouse is a combo, so its text comes from currentText; every other picker box
            // here is a QLineEdit.
            const bool warehouse = box == warehouseBox || box == warehouseBox->lineEdit();
            const QString text = warehouse ? warehouseBox->currentText() : static_cast<QLineEdit*>(box)->text();
            if (text.isEmpty())
                Guarded(this, pick);
            else if (QWidget* next = focusAfterEnter(f))
                next->setFocus();
            return true;
        }
        // Enter in the code box always searches, even on the same code again.
        if (f == codeBox) {
            Guarded(this, [this] { findGoods(); });
            return true;
        }
        if (QWidget* next = focusAfterEnter(f)) {
            next->setFocus();
            // A line edit reached by Enter has its text selected, so typing replaces it.
            if (auto* box = qobject_cast<QLineEdit*>(next))
                box->selectAll();
            return true;
        }
        // Returning false leaves the key to Qt's own handling.
        return false;
    }
    // Boxes filled by their pickers take Backspace (and keys that type nothing) only.
    if (isPickerBox(f) && e->key() != Qt::Key_Backspace && !e->text().isEmpty())
        return true;
    // Keys that type text in other boxes, and all other keys, pass through untouched.
    return false;
}

bool DocumentScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The warehouse list is refilled whenever it is dropped down.
    if ((watched == warehouseBox) && (event->type() == QEvent::MouseButtonPress))
        Guarded(this, [this] { refillWarehouses(); });
    // A number box entered is selected, so that typing replaces its "0" (after the click
    // that placed the cursor).
    if (event->type() == QEvent::FocusIn) {
        // QTimer defers selectAll until after the click has placed the cursor. Using the box as
        // context drops the call if the box is gone.
        for (QLineEdit* box : {quantityBox, priceBox, settledBox, discountBox})
            if (watched == box)
                QTimer::singleShot(0, box, &QLineEdit::selectAll);
    }
    // The base filter still sees every event, including the ones handled here.
    return Tt_base::eventFilter(watched, event);
}

}  // namespace syt::ui
