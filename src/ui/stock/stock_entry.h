#pragma once
// StockEntryScreen: the document entry screen (DocumentScreen) as the stock documents use
// it. Other stock-in and stock-out keep its partner and money; stock-taking, surplus and
// transfers lay their warehouse over the partner box and drop what they lack (money,
// account, the header warehouse list, the price). The cost rule box (cbb2, 平均成本价 /
// 最近进价) is remembered under the document's own section, key JIAGECELUE.

#include "core/stock/costrule.h"
#include "core/stock/stocktaking.h"
#include "ui/documents/document_screen.h"

#include <optional>

namespace syt::ui {

class StockEntryScreen : public DocumentScreen {
    Q_OBJECT
public:
    StockEntryScreen(DocumentConfig config, QWidget* parent = nullptr);

    // The rule the cost rule box names (None without a box or a choice).
    stock::CostRule costRule() const;

protected:
    // Puts the cost rule box into the warehouse panel under caption. enterWhenEmpty: the
    // message of Enter in the box while it names no rule (the box then keeps the focus);
    // empty: Enter there is not the box's.
    void addCostRuleBox(const QString& caption, const QString& enterWhenEmpty = QString());
    // The stock documents without partner and money: the partner box becomes the document's
    // warehouse, picked with the category editor in warehouseMode; money, account, header
    // warehouse list, price box and history buttons go.
    void warehouseInsteadOfPartner(const QString& caption, int warehouseMode);
    // The lines' columns: the goods, the quantity under qtyCaption and the line's warehouse
    // under storeCaption; footer: quantity sum, an empty sum, the line count.
    void quantityColumns(const QString& qtyCaption, const QString& storeCaption);
    // The lines' columns of the documents with a price: the goods, 数量, 进价, 金额 and the
    // line's warehouse under storeCaption.
    void priceColumns(const QString& storeCaption);
    // Without config.ini the search mode box takes its first item (not written).
    void firstSearchModeWithoutConfig();

    // A goods picked out of the stock of a warehouse (StoreStockMode), with what the stock
    // picker reads of this screen; the line takes the picked row's warehouse. The picker opens
    // on the first row of opensOn (none: its first row).
    void pickFromStock(int storeStockMode, const QString& opensOn = QString());

    // The posting of a screen whose configuration brings none: it reads the screen's own
    // boxes (the cost rule) besides the entry.
    virtual qint64 postLines(Db& db, const posting::DocumentEntry& entry, const posting::LineProgress& progress);

    // The partner box picks the warehouse when warehouseInsteadOfPartner was called.
    void pickPartner() override;  // btn2
    void focusField(posting::EntryField field) override;
    // The line's warehouse: the picked stock row's, or the warehouse in the partner box.
    void completeLine(posting::NewWorkLine& line) override;
    // A line added uses up the picked row's warehouse too.
    void lineAdded() override;
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

    QComboBox* costRuleBox = nullptr;  // cbb2 cost rule
    QLabel* costRuleLabel = nullptr;   // cxlbl13 its caption

private:
    std::optional<int> m_warehouseMode;  // the category editor mode of the partner box
    bool m_firstSearchMode = false;
    bool m_storeFromPick = false;        // lines take the picked stock row's warehouse
    QString m_pickedStore;               // warehouse of the picked stock row
    QString m_costRuleEnter;
};

// Stock-taking and surplus post with their warehouse in the partner box and the cost rule of
// their screen.
stock::CountEntry CountEntryOf(const posting::DocumentEntry& entry, stock::CostRule rule);

}  // namespace syt::ui
