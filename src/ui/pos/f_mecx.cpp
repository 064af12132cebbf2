/*
 * Shows the "满 X 元 折 Y 元" promotion dialog over the till's cart. Leaving either box passes its
 * text through PromotionBoxOnLeave, while apply() checks both texts with CheckPromotion and then
 * ApplyPromotion writes through the main database with the till's strategy. The count that
 * ApplyPromotion returns goes into m_changed and the dialog accepts; a refusal or an exception
 * leaves the dialog open. Enter steps from the threshold to the amount off to 确定, and F2 applies
 * from anywhere.
 */
#include "ui/pos/f_mecx.h"

#include "core/data/db.h"
#include "core/pos/promotion.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"
#include "ui/kit/numberbox.h"
#include "ui/pos/member_ui.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace syt::ui {

namespace {

QLineEdit* amountBox(QWidget* parent, const char* name)
{
    // Each box starts at "0" and has a fixed width of 90 pixels.
    auto* b = new NumberBox(parent, name);
    b->setText(QStringLiteral("0"));
    b->setAlignment(Qt::AlignRight);
    b->setFixedWidth(90);
    return b;
}

}  // namespace

Tt_mecx::Tt_mecx(const QString& strategy, QWidget* parent) : Tt_base_1(parent), m_strategy(strategy)
{
    setObjectName(QStringLiteral("t_mecx"));
    setWindowTitle(QStringLiteral("满额促销"));
    resize(360, 150);

    m_threshold = amountBox(this, "cxclcdt1");
    m_off = amountBox(this, "cxclcdt6");
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(new QLabel(QStringLiteral("满"), this));
    row->addWidget(m_threshold);
    row->addWidget(new QLabel(QStringLiteral("元  折"), this));
    row->addWidget(m_off);
    row->addWidget(new QLabel(QStringLiteral("元"), this));
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addStretch();
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("确定(F2)"), &m_ok, [this] { apply(); }},
                                       {"btn2", QStringLiteral("取消(Esc)"), nullptr, CloseScreen(this)}}));
    // Both boxes are filtered so that their text is rewritten when they lose focus.
    for (QLineEdit* b : {m_threshold, m_off})
        b->installEventFilter(this);
}

void Tt_mecx::FormShow()
{
    m_threshold->setFocus();
    m_threshold->selectAll();
}

bool Tt_mecx::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a box: empty or exactly "0" reads "1".
    if (event->type() == QEvent::FocusOut)
        if (auto* box = qobject_cast<QLineEdit*>(watched); box == m_threshold || box == m_off)
            box->setText(pos::PromotionBoxOnLeave(box->text()));
    return Tt_base_1::eventFilter(watched, event);
}

bool Tt_mecx::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (e->key() == Qt::Key_F2) {
        apply();
        return true;
    }
    if (IsEnter(e)) {
        if (InFocus(m_threshold)) {
            m_off->setFocus();
            m_off->selectAll();
            return true;
        }
        if (InFocus(m_off)) {
            m_ok->setFocus();
            return true;
        }
        if (InFocus(m_ok)) {
            apply();
            return true;
        }
    }
    return false;
}

void Tt_mecx::apply()
{
    // F2 from a box that still holds 0 is refused rather than corrected to 1.
    if (const auto refused = pos::CheckPromotion(m_threshold->text(), m_off->text())) {
        ShowMessage(refused->message, this);
        // A refusal of any field other than Threshold focuses the amount-off box.
        QLineEdit* box = refused->field == pos::PromotionRefusal::Threshold ? m_threshold : m_off;
        box->setFocus();
        box->selectAll();
        return;
    }
    try {
        // m_changed changes only on success; an exception leaves the previous count.
        m_changed = pos::ApplyPromotion(Db::main(), m_threshold->text(), m_off->text(), m_strategy);
    } catch (const std::exception& e) {
        ShowError(e, this, QStringLiteral("满额促销失败："));
        return;
    }
    accept();
}

}  // namespace syt::ui
