#pragma once
// The sales screens on the document entry layout: what the delivery and the return share
// (the price strategy box 价格策略 with its picker, remembered in config.ini) and the sales
// delivery Tt_sale_ck (销售出库), whose goods are picked from the stock of a warehouse at
// the strategy's price and posted with 审核出库(F8) as "销售出库".

#include "ui/documents/document_screen.h"

class QComboBox;
class QLabel;
class QToolButton;

namespace syt::ui {

class SalesScreen : public DocumentScreen {
    Q_OBJECT
public:
    // strategyPicker: the object name of the strategy's picker button; pickerMode its
    // PriceStrategyPickerMode.
    SalesScreen(DocumentConfig config, const char* strategyPicker, int pickerMode, QWidget* parent = nullptr);

    void pickStrategy();      // the strategy picker (its button named by the screen)
    void refillStrategies();  // cbb2 dropped down

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The strategy box's text, trimmed.
    QString strategy() const;

    QLabel* strategyLabel;   // cxlbl13 价格策略
    QComboBox* strategyBox;  // cbb2 the price strategy
    QToolButton* strategyButton;

private:
    int m_pickerMode;
};

class Tt_sale_ck : public SalesScreen {
    Q_OBJECT
public:
    explicit Tt_sale_ck(QWidget* parent = nullptr);

protected:
    // A strategy first, then the stock picker (mode 8) over the code box.
    void findGoods() override;
    // The line leaves from the picked stock row's warehouse, without the goods' size texts,
    // with the goods' remark.
    void completeLine(posting::NewWorkLine& line) override;
    QWidget* focusAfterEnter(QWidget* from) override;

private:
    QString m_pickedStore;  // warehouse of the picked stock row; kept until the next pick
};

}  // namespace syt::ui
