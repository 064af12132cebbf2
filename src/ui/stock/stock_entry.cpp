/*
 * StockEntryScreen's implementation, shared by the stock document screens. The constructor routes
 * posting to the virtual postLines when the config brings no post callback. Subclass constructors
 * call the helpers to reshape the header and the grid. pickFromStock records the picked row's
 * warehouse, completeLine writes it into the new line, and lineAdded clears it. FormShow restores
 * the search mode and cost rule from config.ini, and each chosen rule is written back under the
 * document's search section.
 */
#include "ui/stock/stock_entry.h"

#include "core/data/inifile.h"
#include "core/masterdata/codetree.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/widgetutil.h"
#include "ui/masterdata/f_flwh.h"
#include "ui/masterdata/f_store_fb.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace syt::ui {

using namespace documents;
using namespace posting;

namespace {

// The callback is filled in only when the config has none. The member pointer is called through
// the screen pointer when posting runs, so a subclass's postLines override is reached.
DocumentConfig postingThrough(DocumentConfig config, StockEntryScreen* screen, qint64 (StockEntryScreen::*post)(
    Db&, const DocumentEntry&, const LineProgress&))
{
    if (!config.post)
        config.post = [screen, post](Db& db, const DocumentEntry& e, const LineProgress& p) { return (screen->*post)(db, e, p); };
    return config;
}

}  // namespace

StockEntryScreen::StockEntryScreen(DocumentConfig config, QWidget* parent)
    : DocumentScreen(postingThrough(std::move(config), this, &StockEntryScreen::postLines), parent)
{
}

// By default nothing is posted and 0 is returned.
qint64 StockEntryScreen::postLines(Db&, const DocumentEntry&, const LineProgress&)
{
    return 0;
}

stock::CostRule StockEntryScreen::costRule() const
{
    // CostRuleOf maps the box text. Without a box the result is None.
    return costRuleBox ? stock::CostRuleOf(costRuleBox->currentText()) : stock::CostRule::None;
}

void StockEntryScreen::addCostRuleBox(const QString& caption, const QString& enterWhenEmpty)
{
    // Leaving this empty means FormKeyDown does not intercept keys in the box.
    m_costRuleEnter = enterWhenEmpty;
    costRuleLabel = named(new QLabel(caption, warehousePanel), "cxlbl13");
    costRuleBox = named(new QComboBox(warehousePanel), "cbb2");
    costRuleBox->addItems(stock::CostRuleItems());
    // No rule is chosen until FormShow restores one.
    costRuleBox->setCurrentIndex(-1);
    warehouseFields->addWidget(costRuleLabel, 2, 0);
    warehouseFields->addWidget(costRuleBox, 2, 1);
    // Only a non-empty text is saved, so index -1 writes nothing. FormShow blocks signals while
    // restoring, so the value read back is not written again.
    connect(costRuleBox, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            return;
        // A read-only program folder only loses the remembered rule.
        try {
            Config().WriteString(config().searchSection, QStringLiteral("JIAGECELUE"), text);
        } catch (const std::exception&) {
        }
    });
}

void StockEntryScreen::warehouseInsteadOfPartner(const QString& caption, int warehouseMode)
{
    // With this set, pickPartner, focusField and completeLine treat the partner box as the
    // document's warehouse.
    m_warehouseMode = warehouseMode;
    partnerLabel->setText(caption);
    for (QWidget* w : std::initializer_list<QWidget*>{settledLabel, settledBox, discountLabel, discountBox, accountLabel,
                                                      accountBox, accountButton, warehouseLabel, warehouseBox, warehouseButton,
                                                      priceLabel, priceBox, upperHistoryButton, lowerHistoryButton, orderButton,
                                                      importButton})
        w->hide();
    headerPanel->setFixedHeight(81);
}

void StockEntryScreen::quantityColumns(const QString& qtyCaption, const QString& storeCaption)
{
    // The second value of each column is the line field it shows; the quantity uses the 0.00
    // format.
    linesGrid->setColumns({
        {QStringLiteral("代号"), QStringLiteral("goodsid"), 40},
        {QStringLiteral("品牌/品名"), QStringLiteral("company"), 110},
        {QStringLiteral("规格/型号"), QStringLiteral("cc"), 70},
        {QStringLiteral("单位"), QStringLiteral("unit"), 35},
        {QStringLiteral("厂家/产地"), QStringLiteral("spec"), 70},
        {QStringLiteral("色号"), QStringLiteral("jj"), 50},
        {QStringLiteral("等级"), QStringLiteral("color"), 50},
        {qtyCaption, QStringLiteral("total"), 70, QStringLiteral("0.00")},
        {storeCaption, QStringLiteral("store"), 80},
    });
    linesGrid->setFooterItems({
        {FooterItem::Sum, QStringLiteral("total"), QStringLiteral("0.00"), QStringLiteral("total")},
        {FooterItem::Sum, QString(), QStringLiteral("0.00"), QString()},
        {FooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("goodsid")},
    });
}

void StockEntryScreen::priceColumns(const QString& storeCaption)
{
    linesGrid->setColumns({
        {QStringLiteral("代号"), QStringLiteral("goodsid"), 40},
        {QStringLiteral("品牌/品名"), QStringLiteral("company"), 110},
        {QStringLiteral("规格/型号"), QStringLiteral("cc"), 70},
        {QStringLiteral("单位"), QStringLiteral("unit"), 35},
        {QStringLiteral("厂家/产地"), QStringLiteral("spec"), 70},
        {QStringLiteral("色号"), QStringLiteral("jj"), 50},
        {QStringLiteral("等级"), QStringLiteral("color"), 50},
        {QStringLiteral("数量"), QStringLiteral("total"), 60, QStringLiteral("0.00")},
        {QStringLiteral("进价"), QStringLiteral("price"), 60, QStringLiteral("0.00")},
        {QStringLiteral("金额"), QStringLiteral("amount"), 70, QStringLiteral("0.00")},
        {storeCaption, QStringLiteral("store"), 80},
    });
}

void StockEntryScreen::firstSearchModeWithoutConfig()
{
    m_firstSearchMode = true;
}

void StockEntryScreen::pickFromStock(int storeStockMode, const QString& opensOn)
{
    // The flag is set before the picker opens and is never cleared. From now on completeLine uses
    // the picked row's store, even if this pick is cancelled.
    m_storeFromPick = true;
    StockPickerInput in;
    in.searchIndex = searchModes->currentIndex();
    in.code = codeBox->text();
    in.costRule = int(costRule());
    in.warehouse = opensOn;
    // A cancelled picker returns nothing and leaves the code, quantity and store as they were.
    const std::optional<StockChoice> c = PickFromStock(StoreStockMode(storeStockMode), in, this);
    if (!c)
        return;
    m_pickedStore = c->store;
    // A choice without a quantity takes the quantity box's text instead.
    pickGoods(c->goodsid, c->progress, c->quantity.isEmpty() ? quantityBox->text() : c->quantity, c->price);
}

void StockEntryScreen::lineAdded()
{
    // A further line added without a new pick gets an empty store while the pick flag is set.
    m_pickedStore.clear();
}

// Signals are blocked while restoring, so showing the screen writes nothing to config.ini.
void StockEntryScreen::FormShow()
{
    DocumentScreen::FormShow();
    const IniFile ini = Config();
    if (!ini.exists() && m_firstSearchMode) {
        // Shown, not remembered: nothing is written until the clerk changes it.
        const QSignalBlocker block(searchModes);
        searchModes->setCurrentIndex(0);
    }
    if (costRuleBox) {
        const QSignalBlocker block(costRuleBox);
        // Without config.ini the rule box shows its first item only on screens that asked for the
        // first search mode; otherwise it stays empty. A saved empty text also gives the first
        // item, while a text not in the list gives -1 through findText.
        if (!ini.exists()) {
            costRuleBox->setCurrentIndex(m_firstSearchMode ? 0 : -1);
        } else {
            // A remembered text that names no rule leaves the box without one.
            const QString saved = ini.ReadString(config().searchSection, QStringLiteral("JIAGECELUE"));
            costRuleBox->setCurrentIndex(saved.isEmpty() ? 0 : costRuleBox->findText(saved));
        }
    }
}

void StockEntryScreen::pickPartner()
{
    if (!m_warehouseMode) {
        DocumentScreen::pickPartner();
        return;
    }
    // A cancelled pick leaves the box and the focus unchanged. A chosen one moves on to the
    // handler.
    if (const std::optional<QString> store = PickCategory(CategoryEditorMode(*m_warehouseMode), this)) {
        partnerBox->setText(*store);
        handlerBox->setFocus();
    }
}

void StockEntryScreen::focusField(EntryField field)
{
    // Warehouse maps to the partner box only in warehouse mode, and CostRule only when the box
    // exists. Everything else goes to the base.
    if (field == EntryField::Warehouse && m_warehouseMode)
        partnerBox->setFocus();
    else if (field == EntryField::CostRule && costRuleBox)
        costRuleBox->setFocus();
    else
        DocumentScreen::focusField(field);
}

void StockEntryScreen::completeLine(NewWorkLine& line)
{
    // The picked-row warehouse takes precedence over the partner box. With neither set, the line's
    // store is left untouched.
    if (m_storeFromPick)
        line.store = m_pickedStore.trimmed();
    else if (m_warehouseMode)
        line.store = partnerBox->text().trimmed();
}

bool StockEntryScreen::FormKeyDown(QKeyEvent* e)
{
    // The cost rule is only chosen from its list.
    if (costRuleBox && focusWidget() == costRuleBox && !m_costRuleEnter.isEmpty()) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // Enter with no rule shows the message and keeps focus in the box. With a rule, focus
            // goes to the goods code.
            if (costRuleBox->currentText().isEmpty())
                ShowMessage(m_costRuleEnter, this);
            else
                focusCode();
            return true;
        }
        // Keys with text other than Escape and Backspace are swallowed, so the rule cannot be
        // typed.
        if (e->key() != Qt::Key_Escape && e->key() != Qt::Key_Backspace && !e->text().isEmpty())
            return true;
    }
    return DocumentScreen::FormKeyDown(e);
}

stock::CountEntry CountEntryOf(const DocumentEntry& e, stock::CostRule rule)
{
    stock::CountEntry c;
    // The warehouse comes from the entry's partner, because these screens lay it over the partner
    // box.
    c.warehouse = e.partner;
    c.handler = e.handler;
    c.date = e.date;
    c.remark = e.remark;
    c.rule = rule;
    c.shown = e.shown;
    return c;
}

}  // namespace syt::ui
