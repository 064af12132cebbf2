/*
 * Runs the cash-box handover screen. On show, readFigures reads the unhanded retail figures once
 * into m_figures and fills the read-only boxes. The amount taken out starts as the whole box
 * amount and the amount put in as 0. Each edit of either amount recomputes the balance from box,
 * out and in through CashBoxBalance. handOver validates both amounts and sends them with the
 * stored m_figures, not a fresh read, to HandOverCashBox. The success message and accept follow
 * only if that call returns without throwing.
 */
#include "ui/pos/f_qxjb.h"

#include "core/util/numbers.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"
#include "ui/kit/numberbox.h"
#include "ui/kit/opener.h"
#include "ui/kit/reportwindow.h"
#include "ui/kit/rightcheck.h"
#include "ui/kit/waitwindow.h"
#include "ui/pos/f_qxjb_detail.h"
#include "ui/pos/member_ui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace syt::ui {

using namespace pos;

namespace {

// Money as the grids show it and the handover books it (Cents): 0.125 is 0.13.
QString moneyText(double v)
{
    return FormatFloat(QStringLiteral("0.00"), v);
}

}  // namespace

Tt_qxjb::Tt_qxjb(QWidget* parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_qxjb"));
    setWindowTitle(QStringLiteral("POS钱箱款出入"));
    resize(560, 360);

    auto* figures = new QGroupBox(QStringLiteral("未结款零售单据"), this);
    auto* g = new QGridLayout(figures);
    // Makes one right-aligned, read-only figure box for the upper group.
    auto shown = [figures](const char* name) {
        auto* b = ShownOnly(named(new QLineEdit(figures), name));
        b->setAlignment(Qt::AlignRight);
        return b;
    };
    m_box = shown("cxtxtdt1");
    m_carried = shown("cxtxtdt2");
    m_cash = shown("cxtxtdt3");
    m_cutoff = shown("cxtxtdt4");
    m_bank = shown("cxtxtdt5");
    m_stored = shown("cxtxtdt6");
    m_customers = shown("cxtxtdt7");
    m_discount = shown("cxtxtdt8");
    m_writeOff = shown("cxtxtdt9");
    m_received = shown("cxtxtdt10");
    m_change = shown("cxtxtdt11");
    QFont big = m_box->font();
    big.setPixelSize(18);
    big.setBold(true);
    m_box->setFont(big);
    const struct {
        const char* caption;
        QLineEdit* box;
    } cells[] = {{"钱箱金额", m_box},     {"上次结余", m_carried}, {"现金收益", m_cash},  {"截止流水", m_cutoff},
                 {"银联", m_bank},        {"充值", m_stored},      {"客单", m_customers}, {"优惠", m_discount},
                 {"抹零", m_writeOff},    {"实收", m_received},    {"找零", m_change}};
    // Captions and boxes go two pairs per row: item i lands on row i/2, in columns 0–1 when i is
    // even and 2–3 when odd. For example, 充值 at i=5 goes to row 2, columns 2 and 3. The eleven
    // items fill six rows, the last holding only a left pair.
    int i = 0;
    for (const auto& c : cells) {
        g->addWidget(new QLabel(QString::fromUtf8(c.caption), figures), i / 2, (i % 2) * 2);
        g->addWidget(c.box, i / 2, (i % 2) * 2 + 1);
        ++i;
    }

    auto* handover = new QGroupBox(QStringLiteral("本次结款"), this);
    auto* h = new QGridLayout(handover);
    auto money = [handover](const char* name) {
        auto* b = new NumberBox(handover, name, NumberRule::Tender());  // cash counted to the cent
        b->setAlignment(Qt::AlignRight);
        return b;
    };
    m_out = money("cxclcdt1");
    m_in = money("cxclcdt2");
    m_note = named(new QLineEdit(handover), "cxtxtdt12");
    m_balance = ShownOnly(named(new QLineEdit(handover), "cxtxtdt13"));
    m_balance->setAlignment(Qt::AlignRight);
    m_balance->setFont(big);
    h->addWidget(new QLabel(QStringLiteral("本次出款"), handover), 0, 0);
    h->addWidget(m_out, 0, 1);
    h->addWidget(new QLabel(QStringLiteral("本次入款"), handover), 0, 2);
    h->addWidget(m_in, 0, 3);
    h->addWidget(new QLabel(QStringLiteral("备注"), handover), 1, 0);
    h->addWidget(m_note, 1, 1, 1, 3);
    h->addWidget(new QLabel(QStringLiteral("钱箱结余"), handover), 2, 0);
    h->addWidget(m_balance, 2, 1);
    // textEdited fires only on user edits, not on setText. That is why readFigures calls
    // amountChanged itself after filling the boxes.
    connect(m_out, &QLineEdit::textEdited, this, [this] { amountChanged(m_out); });
    connect(m_in, &QLineEdit::textEdited, this, [this] { amountChanged(m_in); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(figures);
    layout->addWidget(handover);
    layout->addLayout(ButtonBar(this, {{"btn3", QStringLiteral("钱箱款出入历史"), nullptr, [this] { history(); }},
                                       {"btn1", QStringLiteral("结款(F2)"), &m_handOver, [this] { handOver(); }},
                                       {"btn2", QStringLiteral("退出(Esc)"), nullptr, CloseScreen(this)}}));
}

void Tt_qxjb::FormShow()
{
    Guarded(this, [this] { readFigures(); });
    m_out->setFocus();
    m_out->selectAll();
}

void Tt_qxjb::readFigures()
{
    m_figures = ReadCashBox(Db::main());
    const CashBoxFigures& f = m_figures;
    m_cutoff->setText(QString::number(f.cutoff));
    // With settings, the box amount comes from boxAmount and shows two decimals. Without settings,
    // the box shows the raw cash figure and the carried balance shows 0.
    if (f.hasSettings) {
        m_box->setText(moneyText(f.boxAmount()));
        m_carried->setText(moneyText(f.carried));
    } else {
        m_box->setText(FloatToStr(f.cash));
        m_carried->setText(QStringLiteral("0"));
    }
    // By default the whole amount is taken out.
    m_out->setText(m_box->text());
    m_in->setText(QStringLiteral("0"));
    m_cash->setText(moneyText(f.cash));
    m_discount->setText(moneyText(f.discount));
    m_writeOff->setText(moneyText(f.writeOff));
    m_received->setText(moneyText(f.received));
    m_stored->setText(moneyText(f.storedValue));
    m_bank->setText(moneyText(f.bankCard));
    m_change->setText(moneyText(f.change));
    m_customers->setText(QString::number(f.customers));
    // Computes the opening balance, because the setText calls above raise no textEdited.
    amountChanged(m_out);
}

void Tt_qxjb::amountChanged(QLineEdit* changed)
{
    // An emptied amount box is refilled with 0 at once. Each text is parsed with a default of 0,
    // so unparsable text counts as 0 in the shown balance, while handOver rejects the same text.
    if (changed->text().trimmed().isEmpty())
        changed->setText(QStringLiteral("0"));
    m_balance->setText(moneyText(CashBoxBalance(StrToFloatDef(m_box->text().trimmed(), 0), StrToFloatDef(m_out->text().trimmed(), 0),
                                           StrToFloatDef(m_in->text().trimmed(), 0))));
}

void Tt_qxjb::handOver()
{
    CashBoxHandover h;
    // The figures read when the screen opened are sent as they are; nothing is read again at
    // handover time.
    h.figures = m_figures;
    h.note = m_note->text();
    const struct {
        QLineEdit* box;
        const char* caption;
        double* value;
    } amounts[] = {{m_out, "本次出款", &h.takenOut}, {m_in, "本次入款", &h.putIn}};
    for (const auto& a : amounts) {
        const QString t = a.box->text().trimmed();
        bool ok = true;
        *a.value = t.isEmpty() ? 0 : StrToFloat(t, &ok);
        if (!ok) {
            ShowMessage(CashBoxFailureText() + QStringLiteral("\n") + QString::fromUtf8(a.caption)
                            + QStringLiteral("不是有效的金额，请重新输入"),
                        this);
            a.box->setFocus();
            a.box->selectAll();
            return;
        }
    }
    // The wait guard lives only inside the try block, so it has ended before either message below
    // appears.
    try {
        WaitGuard wait(QStringLiteral("正在处理钱箱金额，请稍候..."));
        HandOverCashBox(Db::main(), h);
    } catch (const std::exception& e) {
        ShowFailure(CashBoxFailureText(), e, this);
        return;
    }
    ShowMessage(CashBoxSuccessText(), this);
    accept();
}

void Tt_qxjb::history()
{
    // History needs its own right. It opens in Handover mode with no period, which withDay leaves
    // unchanged.
    if (!RightCheck(QStringLiteral("钱箱出入款历史"), RefusalWording::B, this))
        return;
    reports::ReportOpen open;
    open.mode = int(CashBoxHistoryMode::Handover);
    Tt_qxjb_detail f(open, this);
    OpenModal(f);
}

bool Tt_qxjb::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    // F2 and Enter on the 结款 button both hand over. Other Enter presses go to EnterMovesOn with
    // out, in and note, ending at the button.
    if (e->key() == Qt::Key_F2) {
        Guarded(this, [this] { handOver(); });
        return true;
    }
    if (IsEnter(e) && InFocus(m_handOver)) {
        Guarded(this, [this] { handOver(); });
        return true;
    }
    return EnterMovesOn(e, {m_out, m_in, m_note}, m_handOver);
}

}  // namespace syt::ui
