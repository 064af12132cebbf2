#pragma once
// 采购订单 (Tt_buy_dd) and 销售订单 (Tt_sale_dd, f_sale_dd.h): one screen on the document
// entry layout without the warehouse and the money boxes. Lines are collected in the order's
// work table and posted ("审核", F8) as an order: a document without stock or money (see
// core/documents/orders.h); the slip prints after the commit when "打印票据" is ticked.

#include "core/documents/orders.h"
#include "ui/documents/document_screen.h"

namespace syt::ui {

// The entry configuration of an order kind: captions, picker modes, keys, texts, posting.
DocumentConfig OrderConfig(documents::OrderKind kind);

class OrderScreen : public DocumentScreen {
    Q_OBJECT
public:
    OrderScreen(documents::OrderKind kind, QWidget* parent = nullptr);

    documents::OrderKind kind() const { return m_kind; }

protected:
    void findGoods() override;
    QWidget* focusAfterEnter(QWidget* from) override;

private:
    documents::OrderKind m_kind;
};

class Tt_buy_dd : public OrderScreen {
    Q_OBJECT
public:
    explicit Tt_buy_dd(QWidget* parent = nullptr) : OrderScreen(documents::OrderKind::Purchase, parent) {}
};

}  // namespace syt::ui
