#include "ui/documents/document_screen.h"

#include "core/data/inifile.h"
#include "core/masterdata/codetree.h"
#include "core/masterdata/employees.h"
#include "core/masterdata/partners.h"
#include "core/posting/worktable.h"
#include "core/printing/document.h"
#include "core/util/numbers.h"
#include "ui/documents/f_xg.h"
#include "ui/kit/datebox.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/searchmode.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/rightcheck.h"
#include "ui/kit/screens.h"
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
    return {.section = c.searchSection, .key = QStringLiteral("CHAXUN"), .digitsItem = 4, .clearCode = c.clearCodeOnSearchMode};
}

NumberBox* numberBox(QWidget* parent, const char* name, int width, NumberRule rule)
{
    auto* b = new NumberBox(parent, name, rule);
    b->setFixedWidth(width);
    return b;
}

QToolButton* pickerButton(QWidget* parent, const char* name, const QString& hint)
{
    auto* b = named(new QToolButton(parent), name);
    b->setText(QStringLiteral("..."));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QPushButton* actionButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = named(new QPushButton(caption, parent), name);
    b->setFlat(true);
    b->setAutoDefault(false);
    return b;
}

bool isEnter(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

}  // namespace

DocumentScreen::DocumentScreen(DocumentConfig config, QWidget* parent) : Tt_base(parent), m_config(std::move(config))
{
    const DocumentConfig& c = m_config;
    setWindowTitle(c.title);
    cxlbl5->setText(c.title);
    cxlbl1->setText(c.partnerLabel);
    btn2->setToolTip(c.partnerHint);
    cxlbl3->setText(QStringLiteral("经办人"));
    btn3->setToolTip(c.handlerHint);
    cxlbl2->setText(QStringLiteral("摘要"));

    // The header's money row: 结算金额, 优惠金额 and the account.
    cxlbl7 = named(new QLabel(QStringLiteral("结算金额"), pnl2), "cxlbl7");
    cxclcdt3 = numberBox(pnl2, "cxclcdt3", 90, NumberRule::Amount());
    cxclcdt3->setText(QStringLiteral("0"));
    cxlbl8 = named(new QLabel(QStringLiteral("优惠金额"), pnl2), "cxlbl8");
    cxclcdt4 = numberBox(pnl2, "cxclcdt4", 80, NumberRule::Amount());
    cxclcdt4->setText(QStringLiteral("0"));
    cxlbl9 = named(new QLabel(c.accountLabel, pnl2), "cxlbl9");
    cxtxtdt5 = named(new QLineEdit(pnl2), "cxtxtdt5");
    cxtxtdt5->setFixedWidth(120);
    btn13 = pickerButton(pnl2, "btn13", c.accountHint);
    auto* money = new QHBoxLayout;
    money->setSpacing(2);
    money->addWidget(cxclcdt3);
    money->addSpacing(8);
    money->addWidget(cxlbl8);
    money->addWidget(cxclcdt4);
    money->addSpacing(8);
    money->addWidget(cxlbl9);
    money->addWidget(cxtxtdt5);
    money->addWidget(btn13);
    money->addStretch();
    headerFields->addWidget(cxlbl7, 2, 0);
    headerFields->addLayout(money, 2, 1);
    pnl2->setFixedHeight(108);

    // The warehouse with its label and picker.
    cxlbl10 = named(new QLabel(c.warehouseLabel, pnl3), "cxlbl10");
    btn9 = pickerButton(pnl3, "btn9", c.warehouseHint);
    cbb1->setEditable(true);
    warehouseFields->removeWidget(cbb1);
    auto* store = new QHBoxLayout;
    store->setSpacing(2);
    store->addWidget(cbb1, 1);
    store->addWidget(btn9);
    warehouseFields->addWidget(cxlbl10, 0, 0);
    warehouseFields->addLayout(store, 0, 1);
    pnl3->setFixedWidth(240);

    // The code row: search mode, code, quantity, price, add; the hint above it.
    cbb3 = named(new QComboBox(pnl6), "cbb3");
    cbb3->addItems(c.searchModes);
    cbb3->setCurrentIndex(-1);
    codeRow->insertWidget(0, cbb3);
    cxlbl11 = named(new QLabel(QStringLiteral("数量"), pnl6), "cxlbl11");
    cxclcdt1 = numberBox(pnl6, "cxclcdt1", 70, NumberRule::Signed());
    cxlbl12 = named(new QLabel(QStringLiteral("单价"), pnl6), "cxlbl12");
    cxclcdt2 = numberBox(pnl6, "cxclcdt2", 80, NumberRule::Signed());
    const int at = codeRow->indexOf(btn11);
    codeRow->insertWidget(at, cxlbl11);
    codeRow->insertWidget(at + 1, cxclcdt1);
    codeRow->insertWidget(at + 2, cxlbl12);
    codeRow->insertWidget(at + 3, cxclcdt2);
    btn11->setText(c.addCaption);
    lbl1 = named(new QLabel(pnl1), "lbl1");
    QPalette hp = lbl1->palette();
    hp.setColor(QPalette::WindowText, Qt::darkBlue);
    lbl1->setPalette(hp);
    lbl1->hide();
    linesColumn->insertWidget(linesColumn->indexOf(pnl6), lbl1);
    lbl2 = named(new QLabel(pnl6), "lbl2");
    lbl2->hide();

    // Lines.
    cxgrd1->setColumns({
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
    cxgrd1->setFooterItems({
        {FooterItem::Sum, QStringLiteral("total"), QStringLiteral("0.00"), QStringLiteral("total")},
        {FooterItem::Sum, QString(), QStringLiteral("0.00"), QString()},
        {FooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("goodsid")},
        {FooterItem::Sum, QStringLiteral("amount"), QStringLiteral("0.00"), QStringLiteral("amount")},
    });

    // The action column and the title strip.
    btn5->setText(QStringLiteral("修改(F9)"));
    btn6->setText(c.deleteCaption);
    btn7->setText(c.voidCaption);
    btn8->setText(c.postCaption);
    btn14 = actionButton(pnl5, "btn14", c.history14.caption);
    btn15 = actionButton(pnl5, "btn15", c.history15.caption);
    btn16 = actionButton(pnl5, "btn16", c.orderCaption);
    btn18 = actionButton(pnl5, "btn18", QStringLiteral("数据导入 "));
    actionColumn->insertWidget(0, btn14);
    actionColumn->insertWidget(1, btn15);
    actionColumn->insertWidget(2, btn16);
    actionColumn->insertWidget(3, btn18);
    btn16->setVisible(c.orderTakeOver);
    btn18->setVisible(c.dataImport);
    btn12 = actionButton(bvl1, "btn12", QStringLiteral("报表设计"));
    titleStrip->insertWidget(titleStrip->indexOf(btn10), btn12);

    OnClick(btn2, [this] { btn2Click(); });
    OnClick(btn3, [this] { btn3Click(); });
    OnClick(btn9, [this] { btn9Click(); });
    OnClick(btn13, [this] { btn13Click(); });
    OnClick(btn4, [this] { btn4Click(); });
    OnClick(btn11, [this] { btn11Click(); });
    OnClick(btn5, [this] { btn5Click(); });
    OnClick(btn6, [this] { btn6Click(); });
    OnClick(btn7, [this] { btn7Click(); });
    OnClick(btn8, [this] { btn8Click(); });
    OnClick(btn12, [this] { btn12Click(); });
    OnClick(btn14, [this] { btn14Click(); });
    OnClick(btn15, [this] { btn15Click(); });
    OnClick(btn16, [this] { btn16Click(); });
    OnClick(btn18, [this] { btn18Click(); });
    connect(cxgrd1, &Grid::gridDoubleClicked, this, [this] { Guarded(this, [this] { btn5Click(); }); });
    ConnectSearchMode(cbb3, cxtxtdt4, codeSearch(m_config));
    connect(cxchckbx1, &QCheckBox::clicked, this, [this] { Guarded(this, [this] { savePrintSwitch(); }); });
    connect(cxclcdt4, &QLineEdit::textEdited, this, [this] { discountChanged(); });
    for (QLineEdit* b : {cxclcdt3, cxclcdt4})
        connect(b, &QLineEdit::editingFinished, this, [b] {
            if (b->text().trimmed().isEmpty())
                b->setText(QStringLiteral("0"));
        });
}

void DocumentScreen::FormShow()
{
    const IniFile ini = Config();
    cxchckbx1->setChecked(ini.exists() && ini.ReadBool(QStringLiteral("PRINTS"), m_config.printKey, true));
    RestoreSearchMode(cbb3, cxtxtdt4, codeSearch(m_config), MissingMode::NoneWithoutFile);
    reloadLines();
    cxdtdt1->setDateOrEmpty(QDate::currentDate());
    // Screens of later areas come with their issues: their buttons wait for them.
    btn14->setEnabled(ScreenRegistered(m_config.history14.screenClass));
    btn15->setEnabled(ScreenRegistered(m_config.history15.screenClass));
    btn16->setEnabled(ScreenRegistered(QStringLiteral("Tt_store_info")));
    btn18->setEnabled(ScreenRegistered(QStringLiteral("Tt_qcdr")));
    btn13->setEnabled(NamePickerRegistered(QStringLiteral("Tt_yh_detail")));
    btn3->setEnabled(EmployeePickerRegistered());
    cxtxtdt4->setFocus();
    resetSettled();
}

void DocumentScreen::reloadLines()
{
    cxgrd1->loadStatement(WorkLinesSql(m_config.table));
}

void DocumentScreen::resetSettled()
{
    const QString total = cxgrd1->footerText(3);
    cxclcdt3->setText(total.isEmpty() ? QStringLiteral("0") : total);
}

void DocumentScreen::discountChanged()
{
    if (!m_config.discountMovesSettled)
        return;
    if (cxclcdt4->text().trimmed().isEmpty())
        cxclcdt4->setText(QStringLiteral("0"));
    const QVariant total = cxgrd1->footerValue(3);
    // Rounded as the footer shows the total (half up), not by the binary "%.2f".
    cxclcdt3->setText(total.isValid() ? FormatFloat(QStringLiteral("0.00"), total.toDouble() - StrToFloatDef(cxclcdt4->text().trimmed(), 0))
                                      : QStringLiteral("0"));
}

DocumentEntry DocumentScreen::entry() const
{
    DocumentEntry e;
    e.partner = cxtxtdt1->text();
    e.handler = cxtxtdt3->text();
    e.warehouse = cbb1->currentText();
    e.date = cxdtdt1->dateOrNull();
    e.remark = cxtxtdt2->text();
    e.settled = cxclcdt3->text();
    e.discount = cxclcdt4->text();
    e.account = cxtxtdt5->text();
    // What the grid shows: the posting refuses lines another program changed since.
    e.shown = ShownLines{cxgrd1->rowCount(), cxgrd1->footerValue(3).toDouble(), cxgrd1->footerValue(0).toDouble()};
    return e;
}

void DocumentScreen::focusField(EntryField field)
{
    QWidget* w = nullptr;
    switch (field) {
    case EntryField::Partner: w = cxtxtdt1; break;
    case EntryField::Handler: w = cxtxtdt3; break;
    case EntryField::Warehouse: w = cbb1; break;
    case EntryField::Date: w = cxdtdt1; break;
    case EntryField::Remark: w = cxtxtdt2; break;
    case EntryField::Settled: w = cxclcdt3; break;
    case EntryField::Discount: w = cxclcdt4; break;
    case EntryField::Account: w = cxtxtdt5; break;
    case EntryField::Lines: w = cxgrd1; break;
    case EntryField::None:
    case EntryField::CostRule:         // the stock screens' own boxes
    case EntryField::TargetWarehouse: break;
    }
    if (w)
        w->setFocus();
}

void DocumentScreen::btn2Click()
{
    if (const std::optional<PartnerChoice> c = PickPartner(CompanyPickerMode(m_config.companyPickerMode), this))
        cxtxtdt1->setText(c->companyinfo);
}

void DocumentScreen::btn3Click()
{
    if (const std::optional<QString> name = PickEmployeeName(m_config.employeePickerMode, this)) {
        cxtxtdt3->setText(*name);
        // Where the picker's mode sends the focus next (the order screens: 摘要).
        const QString next = EmployeePickTargetOf(m_config.employeePickerMode).focusBox;
        if (QWidget* w = next.isEmpty() ? nullptr : findChild<QWidget*>(next))
            w->setFocus();
    }
}

void DocumentScreen::btn9Click()
{
    if (const std::optional<QString> store = PickCategory(CategoryEditorMode(m_config.categoryEditorMode), this)) {
        cbb1->setEditText(*store);
        focusAfterWarehousePick()->setFocus();
    }
}

QWidget* DocumentScreen::focusAfterWarehousePick()
{
    return cxtxtdt4;
}

void DocumentScreen::btn13Click()
{
    if (const std::optional<QString> name = PickName(QStringLiteral("Tt_yh_detail"), m_config.accountPickerMode, this))
        cxtxtdt5->setText(*name);
}

void DocumentScreen::cbb1DropDown()
{
    const QString current = cbb1->currentText();
    cbb1->clear();
    cbb1->addItems(WarehouseNames(Db::main()));
    cbb1->setEditText(current);
}

void DocumentScreen::btn4Click()
{
    findGoods();
}

void DocumentScreen::pickGoods(int goodsid, const QString& hint, const QString& quantity, const std::optional<QString>& price)
{
    lbl2->setText(QString::number(goodsid));
    lbl1->setText(hint);
    lbl1->show();
    if (price)
        cxclcdt2->setText(*price);
    cxclcdt1->setText(quantity);
    cxclcdt1->selectAll();
    cxclcdt1->setFocus();
}

void DocumentScreen::btn11Click()
{
    if (lbl2->text().isEmpty()) {
        ShowMessage(QStringLiteral("请重新选择商品信息！"), this);
        cxtxtdt4->setFocus();
        return;
    }
    if (cxclcdt2->text().trimmed().isEmpty())
        cxclcdt2->setText(QStringLiteral("0"));
    if (cxclcdt1->text().trimmed().isEmpty()
        || (cxclcdt1->text().trimmed() == QLatin1String("0") && !m_config.zeroIsQuantity))
        cxclcdt1->setText(QStringLiteral("1"));
    bool priceOk = false, quantityOk = false;
    NewWorkLine line;
    line.goodsid = lbl2->text().toInt();
    line.store = cbb1->currentText().trimmed();
    line.price = StrToFloat(cxclcdt2->text().trimmed(), &priceOk);
    line.quantity = StrToFloat(cxclcdt1->text().trimmed(), &quantityOk);
    if (!quantityOk || !priceOk) {
        ShowMessage(quantityOk ? QStringLiteral("请输入有效的单价") : QStringLiteral("请输入有效的数量"), this);
        (quantityOk ? cxclcdt2 : cxclcdt1)->setFocus();
        return;
    }
    if (!NumberInRange(line.price * line.quantity)) {
        ShowMessage(LineAmountRefusal(), this);
        cxclcdt1->setFocus();
        return;
    }
    completeLine(line);
    if (AddWorkLine(Db::main(), m_config.table, line) == 0) {
        ShowMessage(QStringLiteral("请检查商品信息后重新录入！"), this);
        cxtxtdt4->setFocus();
        return;
    }
    cxclcdt1->clear();
    cxclcdt2->clear();
    lbl1->hide();
    lbl1->clear();
    lbl2->clear();
    lineAdded();
    reloadLines();
    cxgrd1->setCurrentRowIndex(cxgrd1->rowCount() - 1);
    resetSettled();
    cxtxtdt4->setFocus();
}

void DocumentScreen::btn5Click()
{
    if (cxgrd1->rowCount() == 0)
        return;
    const int row = cxgrd1->currentRowIndex();
    Tt_xg xg(m_config.lineEditorMode, cxgrd1->currentValue(QStringLiteral("ID")).toLongLong(), [this, row] {
        reloadLines();
        cxgrd1->setCurrentRowIndex(row);
        resetSettled();
    }, this);
    OpenModal(xg);
}

void DocumentScreen::btn6Click()
{
    if (cxgrd1->rowCount() == 0)
        return;
    const QString goods = cxgrd1->currentValue(QStringLiteral("goods")).toString();
    if (Msg(QStringLiteral("确定删除") + goods + QStringLiteral("吗？"), QStringLiteral("小提示"), QMessageBox::Question,
            QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    DeleteWorkLine(Db::main(), m_config.table, cxgrd1->currentValue(QStringLiteral("ID")).toLongLong());
    reloadLines();
    resetSettled();
}

void DocumentScreen::btn7Click()
{
    if (Msg(m_config.voidQuestion, QStringLiteral("小提示"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    VoidWorkTable(Db::main(), m_config.table);
    reloadLines();
    resetSettled();
}

void DocumentScreen::btn8Click()
{
    for (QLineEdit* b : {cxclcdt3, cxclcdt4})
        if (b->text().trimmed().isEmpty())
            b->setText(QStringLiteral("0"));
    qint64 bseqid = 0;
    try {
        WaitGuard wait{QString()};
        bseqid = m_config.post(Db::main(), entry(), [](const QString& text) { ShowWait(text); });
    } catch (const Refusal& r) {
        if (r.field() == EntryField::Lines)
            reloadLines();  // the lines as they now are, for the clerk to check
        ShowMessage(r.message(), this);
        focusField(r.field());
        return;
    } catch (const std::exception& e) {
        // The posting was rolled back; the lines stay for another try.
        reloadLines();
        ShowFailure(m_config.failureText, e, this);
        return;
    }
    reloadLines();
    if (bseqid == 0)
        return;
    m_lastPosted = bseqid;
    if (!cxchckbx1->isChecked())
        return;
    // After the commit: a slip that fails to print is reported and the document stands.
    try {
        PrintDocument(Db::main(), m_config.templateName, bseqid, this);
    } catch (const std::exception& e) {
        ShowError(e, this,
                  QStringLiteral("单据%1已经审核，打印票据没有成功，可以在单据目录中重新打印：").arg(bseqid));
    }
}

void DocumentScreen::btn12Click()
{
    const qint64 last = LastDocumentOf(Db::main(), m_config.ywlx.isEmpty() ? m_config.templateName : m_config.ywlx);
    DesignReportTemplate(m_config.templateName, printing::DocumentPrintRows(Db::main(), last), this,
                         printing::DocumentPrintValues(Db::main(), last));
}

void DocumentScreen::history(const HistoryButton& h)
{
    if (cxtxtdt1->text().trimmed().isEmpty()) {
        ShowMessage(m_config.noPartnerForHistory, this);
        cxtxtdt1->setFocus();
        return;
    }
    if (!RightCheck(h.right, h.managerWording ? RefusalWording::B : RefusalWording::A, this))
        return;
    ScreenArgs args;
    args.mode = h.mode;
    args.key = cxtxtdt1->text();
    if (std::unique_ptr<QDialog> screen = CreateScreen(h.screenClass, this, args))
        OpenModal(*screen);
}

void DocumentScreen::btn14Click()
{
    history(m_config.history14);
}

void DocumentScreen::btn15Click()
{
    history(m_config.history15);
}

void DocumentScreen::btn16Click()
{
    ScreenArgs args;
    // The register lists the partner's purchase orders (11) or, for the delivery, sales orders (12).
    args.mode = m_config.table == posting::WorkTable::SaleCk ? 12 : 11;
    args.key = cxtxtdt1->text();
    if (std::unique_ptr<QDialog> screen = CreateScreen(QStringLiteral("Tt_store_info"), this, args)) {
        OpenModal(*screen);
        reloadLines();
        resetSettled();
    }
}

void DocumentScreen::btn18Click()
{
    if (!RightCheck(QStringLiteral("数据导入"), RefusalWording::B, this))
        return;
    ScreenArgs args;
    args.mode = 2;
    if (std::unique_ptr<QDialog> screen = CreateScreen(QStringLiteral("Tt_qcdr"), this, args)) {
        OpenModal(*screen);
        reloadLines();
        resetSettled();
    }
}

void DocumentScreen::savePrintSwitch()
{
    Config().WriteBool(QStringLiteral("PRINTS"), m_config.printKey, cxchckbx1->isChecked());
    if (m_config.focusCodeOnPrintClick)
        cxtxtdt4->setFocus();
}

bool DocumentScreen::isPickerBox(QObject* o) const
{
    return o == cxtxtdt1 || o == cxtxtdt3 || o == cxtxtdt5 || o == cbb1 || o == cbb1->lineEdit();
}

QWidget* DocumentScreen::focusAfterEnter(QWidget* from)
{
    if (from == cxtxtdt1)
        return cxtxtdt3;
    if (from == cxtxtdt3)
        return cbb1;
    if (from == cbb1 || from == cbb1->lineEdit() || from == cxtxtdt5 || from == cxdtdt1 || from == cxtxtdt2)
        return cxtxtdt4;
    if (from == cxclcdt3)
        return cxclcdt4;
    if (from == cxclcdt4)
        return cxtxtdt5;
    if (from == cxclcdt1)
        return cxclcdt2;
    if (from == cxclcdt2)
        return btn11;
    if (from == cxgrd1 && m_config.enterInGrid)
        return cxtxtdt4;
    return nullptr;
}

bool DocumentScreen::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base::FormKeyDown(e))
        return true;
    if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier) {
        const std::function<void()> keys[] = {[this] { btn8Click(); }, [this] { btn5Click(); }, [this] { btn6Click(); },
                                              [this] { btn7Click(); }};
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
            {cxtxtdt1, [this] { btn2Click(); }}, {cxtxtdt3, [this] { btn3Click(); }},
            {cbb1, [this] { btn9Click(); }},     {cbb1->lineEdit(), [this] { btn9Click(); }},
            {cxtxtdt5, [this] { btn13Click(); }}};
        for (const auto& [box, pick] : pickers) {
            if (f != box)
                continue;
            const QString text = box == cbb1 || box == cbb1->lineEdit() ? cbb1->currentText() : static_cast<QLineEdit*>(box)->text();
            if (text.isEmpty())
                Guarded(this, pick);
            else if (QWidget* next = focusAfterEnter(f))
                next->setFocus();
            return true;
        }
        if (f == cxtxtdt4) {
            Guarded(this, [this] { btn4Click(); });
            return true;
        }
        if (QWidget* next = focusAfterEnter(f)) {
            next->setFocus();
            if (auto* box = qobject_cast<QLineEdit*>(next))
                box->selectAll();
            return true;
        }
        return false;
    }
    // Boxes filled by their pickers take Backspace (and keys that type nothing) only.
    if (isPickerBox(f) && e->key() != Qt::Key_Backspace && !e->text().isEmpty())
        return true;
    return false;
}

bool DocumentScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The warehouse list is refilled whenever it is dropped down.
    if ((watched == cbb1) && (event->type() == QEvent::MouseButtonPress))
        Guarded(this, [this] { cbb1DropDown(); });
    // A number box entered is selected, so that typing replaces its "0" (after the click
    // that placed the cursor).
    if (event->type() == QEvent::FocusIn) {
        for (QLineEdit* box : {cxclcdt1, cxclcdt2, cxclcdt3, cxclcdt4})
            if (watched == box)
                QTimer::singleShot(0, box, &QLineEdit::selectAll);
    }
    return Tt_base::eventFilter(watched, event);
}

}  // namespace syt::ui
