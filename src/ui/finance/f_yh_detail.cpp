#include "ui/finance/f_yh_detail.h"

#include "core/data/db.h"
#include "core/reports/finance_reports.h"
#include "core/shell/session.h"
#include "ui/finance/f_sz_detail.h"
#include "ui/finance/f_yh_wh.h"
#include "ui/finance/finance_ui.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/grid_export.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/reportwindow.h"
#include "ui/kit/rightcheck.h"
#include "ui/kit/shellrun.h"

#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace syt::ui {

using namespace finance;
using namespace posting;

namespace {


}  // namespace

Tt_yh_detail::Tt_yh_detail(AccountPickerMode mode, QWidget* parent) : Tt_base_1(parent), m_mode(mode)
{
    setWindowTitle(QStringLiteral("账户管理"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* top = named(new QFrame(this), "bvl1");
    top->setFrameShape(QFrame::Panel);
    top->setFrameShadow(QFrame::Raised);
    auto* bar = new QHBoxLayout(top);
    bar->setContentsMargins(8, 2, 8, 2);
    bar->addWidget(FinanceTitle(this, QStringLiteral("账户管理")));
    bar->addStretch(1);
    QPushButton* btn14 = PlainButton(this, "btn14", QStringLiteral("导出"));
    QPushButton* btn13 = PlainButton(this, "btn13", QStringLiteral("打印"));
    QPushButton* btn12 = PlainButton(this, "btn12", QStringLiteral("计算"));
    QPushButton* btn10 = PlainButton(this, "btn10", QStringLiteral("帮助"));
    for (QPushButton* b : {btn14, btn13, btn12, btn10}) {
        b->setFlat(true);
        bar->addWidget(b);
    }
    root->addWidget(top);

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    cxgrd1 = named(new Grid(this), "cxgrd1");
    cxgrd1->setColumns({
        {QStringLiteral("账户名称"), QStringLiteral("yhname"), 140},
        {QStringLiteral("期初金额"), QStringLiteral("qcje"), 90, QStringLiteral("0.00")},
        {QStringLiteral("收入"), QStringLiteral("sr"), 90, QStringLiteral("0.00")},
        {QStringLiteral("支出"), QStringLiteral("zc"), 90, QStringLiteral("0.00")},
        {QStringLiteral("余额"), QStringLiteral("amount"), 90, QStringLiteral("0.00")},
        {QStringLiteral("摘要"), QStringLiteral("bz"), 200},
    });
    cxgrd1->setFooterItems(QVector<FooterItem>{{FooterItem::Count, QString(), QStringLiteral("0"), QStringLiteral("yhname")}} +
                           MoneySums({"qcje", "sr", "zc", "amount"}));
    body->addWidget(cxgrd1, 1);

    QFrame* side = SkyBluePanel(this, "pnl1");
    side->setFixedWidth(110);
    auto* col = new QVBoxLayout(side);
    btn7 = PlainButton(side, "btn7", QStringLiteral("新增"));
    btn5 = PlainButton(side, "btn5", QStringLiteral("修改"));
    btn6 = PlainButton(side, "btn6", QStringLiteral("删除"));
    btn21 = PlainButton(side, "btn21", QStringLiteral("账户选择"));
    for (QPushButton* b : {btn7, btn5, btn6})
        col->addWidget(b);
    col->addStretch(1);
    col->addWidget(btn21);
    body->addWidget(side);
    root->addLayout(body, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 4, 8, 4);
    bottom->addStretch(1);
    QPushButton* btn9 = PlainButton(this, "btn9", QStringLiteral("退出"));
    bottom->addWidget(btn9);
    root->addLayout(bottom);

    pm1 = named(new QMenu(this), "pm1");
    AddReportTemplateMenu(pm1, QStringLiteral("账户管理"), [this] { return GridRows(*cxgrd1); }, this);
    OnClick(btn14, [this] { ExportGridWithDialog(*cxgrd1, this); });
    OnClick(btn13, [this] { pm1->popup(QCursor::pos()); });
    OnClick(btn12, [this] { StartCalculator(this); });
    OnClick(btn10, [this] { OpenHelp(this); });
    OnClick(btn7, [this] { btn7Click(); });
    OnClick(btn5, [this] { btn5Click(); });
    OnClick(btn6, [this] { btn6Click(); });
    OnClick(btn21, [this] { btn21Click(); });
    OnClick(btn9, [this] { close(); });
    connect(cxgrd1, &Grid::gridDoubleClicked, this, [this] { Guarded(this, [this] { gridDoubleClick(); }); });
}

void Tt_yh_detail::FormShow()
{
    // A user without the right picks from the list but keeps no accounts.
    bool keeps = false;
    try {
        keeps = CheckRight(Db::main(), Session::current().userid, QStringLiteral("账户管理")).allowed;
    } catch (const std::exception& e) {
        ShowError(e, this);
    }
    for (QPushButton* b : {btn7, btn5, btn6})
        b->setVisible(keeps);
    reload();
    cxgrd1->setFocus();
}

void Tt_yh_detail::FormClose()
{
    cxgrd1->saveLayout();
}

void Tt_yh_detail::reload(qint64 focusId)
{
    const int row = cxgrd1->currentRowIndex();
    cxgrd1->loadStatement(AccountListStatement());
    if (focusId == 0)
        return;
    for (int r = 0; r < cxgrd1->rowCount(); ++r) {
        if (cxgrd1->rows()->value(r, QStringLiteral("ID")).toLongLong() == focusId) {
            cxgrd1->setCurrentRowIndex(r);
            return;
        }
    }
    cxgrd1->setCurrentRowIndex(std::min(row, cxgrd1->rowCount() - 1));
}

void Tt_yh_detail::btn21Click()
{
    if (m_mode == AccountPickerMode::List || cxgrd1->currentRowIndex() < 0)
        return;
    m_choice = cxgrd1->currentValue(QStringLiteral("yhname")).toString();
    accept();
}

void Tt_yh_detail::gridDoubleClick()
{
    if (m_mode != AccountPickerMode::List) {
        btn21Click();
        return;
    }
    if (cxgrd1->currentRowIndex() < 0 || !RightCheck(QStringLiteral("收支一览表"), RefusalWording::A, this))
        return;
    reports::ReportOpen open;
    open.mode = int(reports::CashBookMode::Account);
    open.key = cxgrd1->currentValue(QStringLiteral("yhname")).toString();
    Tt_sz_detail cashBook(open, this);
    OpenModal(cashBook);
}

void Tt_yh_detail::btn7Click()
{
    Tt_yh_wh editor(AccountEditMode::Add, 0, this);
    OpenModal(editor);
    reload(editor.lastSaved());
}

void Tt_yh_detail::btn5Click()
{
    if (cxgrd1->currentRowIndex() < 0)
        return;
    const qint64 id = cxgrd1->currentValue(QStringLiteral("ID")).toLongLong();
    Tt_yh_wh editor(AccountEditMode::Modify, id, this);
    OpenModal(editor);
    reload(id);
}

void Tt_yh_detail::btn6Click()
{
    if (cxgrd1->currentRowIndex() < 0)
        return;
    const qint64 id = cxgrd1->currentValue(QStringLiteral("ID")).toLongLong();
    const QString name = cxgrd1->currentValue(QStringLiteral("yhname")).toString();
    const EntryCheck check = CheckAccountDelete(Db::main(), id);
    if (!check.allowed) {
        ShowMessage(check.refusal, this);
        return;
    }
    if (Msg(AccountDeleteQuestion(name), QStringLiteral("小提示"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
            this)
        != QMessageBox::Yes)
        return;
    try {
        DeleteAccount(Db::main(), id);
    } catch (const posting::Refusal& r) {
        ShowMessage(r.message(), this);
    }
    reload();
}

bool Tt_yh_detail::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (IsEnterKey(e) && cxgrd1->hasFocus()) {
        if (m_mode != AccountPickerMode::List)
            Guarded(this, [this] { btn21Click(); });
        return true;
    }
    return false;
}

std::optional<QString> PickAccount(AccountPickerMode mode, QWidget* opener)
{
    Tt_yh_detail picker(mode, opener);
    OpenModal(picker);
    return picker.choice();
}

}  // namespace syt::ui
