#include "ui/kit/f_base.h"

#include "ui/kit/datebox.h"
#include "ui/kit/grid.h"
#include "ui/kit/shellrun.h"
#include "ui/kit/widgetutil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace syt::ui {

namespace {



QFrame* panel(QWidget* parent, const char* name, bool colored)
{
    auto* f = named(new QFrame(parent), name);
    if (colored) {
        f->setAutoFillBackground(true);
        QPalette p = f->palette();
        p.setColor(QPalette::Window, kSkyBlue);
        f->setPalette(p);
    }
    return f;
}

QToolButton* pickButton(QWidget* parent, const char* name)
{
    auto* b = named(new QToolButton(parent), name);
    b->setText(QStringLiteral("..."));
    b->setToolTip(QStringLiteral("执行查询"));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QPushButton* flatButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = named(new QPushButton(text, parent), name);
    b->setFlat(true);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

Tt_base::Tt_base(QWidget* parent) : Tt_base_1(parent)
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Title strip.
    bvl1 = named(new QFrame(this), "bvl1");
    bvl1->setFrameShape(QFrame::Panel);
    bvl1->setFrameShadow(QFrame::Raised);
    bvl1->setFixedHeight(42);
    auto* strip = titleStrip = new QHBoxLayout(bvl1);
    strip->setContentsMargins(8, 2, 8, 2);
    cxlbl5 = named(new QLabel(QStringLiteral("单"), bvl1), "cxlbl5");
    QFont tf = cxlbl5->font();
    tf.setPixelSize(21);
    tf.setBold(true);
    tf.setUnderline(true);
    cxlbl5->setFont(tf);
    QPalette tp = cxlbl5->palette();
    tp.setColor(QPalette::WindowText, Qt::blue);
    cxlbl5->setPalette(tp);
    btn10 = flatButton(bvl1, "btn10", QStringLiteral("帮助"));
    strip->addWidget(cxlbl5);
    strip->addStretch();
    strip->addWidget(btn10);
    root->addWidget(bvl1);

    pnl1 = panel(this, "pnl1", false);
    auto* body = new QHBoxLayout(pnl1);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto* left = linesColumn = new QVBoxLayout;
    left->setSpacing(0);

    // Header fields.
    pnl2 = panel(pnl1, "pnl2", true);
    pnl2->setFixedHeight(81);
    auto* head = new QHBoxLayout(pnl2);
    head->setContentsMargins(6, 4, 6, 4);
    auto* fields = headerFields = new QGridLayout;
    cxlbl1 = named(new QLabel(pnl2), "cxlbl1");
    cxtxtdt1 = named(new QLineEdit(pnl2), "cxtxtdt1");
    cxtxtdt1->setFixedWidth(225);
    btn2 = pickButton(pnl2, "btn2");
    cxlbl3 = named(new QLabel(pnl2), "cxlbl3");
    cxtxtdt3 = named(new QLineEdit(pnl2), "cxtxtdt3");
    cxtxtdt3->setFixedWidth(113);
    btn3 = pickButton(pnl2, "btn3");
    cxlbl2 = named(new QLabel(pnl2), "cxlbl2");
    cxtxtdt2 = named(new QLineEdit(pnl2), "cxtxtdt2");
    cxtxtdt2->setFixedWidth(433);
    fields->addWidget(cxlbl1, 0, 0);
    auto* row0 = new QHBoxLayout;
    row0->setSpacing(2);
    row0->addWidget(cxtxtdt1);
    row0->addWidget(btn2);
    row0->addSpacing(8);
    row0->addWidget(cxlbl3);
    row0->addWidget(cxtxtdt3);
    row0->addWidget(btn3);
    row0->addStretch();
    fields->addLayout(row0, 0, 1);
    fields->addWidget(cxlbl2, 1, 0);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(cxtxtdt2);
    row1->addStretch();
    fields->addLayout(row1, 1, 1);
    head->addLayout(fields, 1);

    pnl3 = panel(pnl2, "pnl3", true);
    pnl3->setFixedWidth(196);
    auto* right = warehouseFields = new QGridLayout(pnl3);
    right->setContentsMargins(2, 2, 2, 2);
    cbb1 = named(new QComboBox(pnl3), "cbb1");
    cbb1->setEditable(false);
    cxlbl4 = named(new QLabel(QStringLiteral("发生日期"), pnl3), "cxlbl4");
    cxdtdt1 = named(new DateBox(pnl3), "cxdtdt1");
    right->addWidget(cbb1, 0, 0, 1, 2);
    right->addWidget(cxlbl4, 1, 0);
    right->addWidget(cxdtdt1, 1, 1);
    head->addWidget(pnl3);
    left->addWidget(pnl2);

    // Lines.
    cxgrd1 = named(new Grid(pnl1), "cxgrd1");
    cxgrd1->setIndicatorWidth(30);
    cxgrd1->setColumns({
        {QStringLiteral("代号"), QStringLiteral("goodsid"), 40, QString(), true},
        {QStringLiteral("规格"), QStringLiteral("spec"), 70},
        {QStringLiteral("单位"), QStringLiteral("unit"), 30},
        {QStringLiteral("厂家/产地"), QStringLiteral("company"), 100},
        {QStringLiteral("数量"), QStringLiteral("total"), 50, QStringLiteral("0.00")},
        {QStringLiteral("颜色"), QStringLiteral("color"), 60},
    });
    cxgrd1->setFooterItems({
        {FooterItem::Sum, QStringLiteral("total"), QStringLiteral("0.00"), QStringLiteral("total")},
        {FooterItem::Sum, QString(), QStringLiteral("0.00"), QString()},
        {FooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("goodsid")},
    });
    left->addWidget(cxgrd1, 1);

    // Code entry row.
    pnl6 = panel(pnl1, "pnl6", true);
    pnl6->setFixedHeight(41);
    auto* code = codeRow = new QHBoxLayout(pnl6);
    code->setContentsMargins(6, 2, 6, 2);
    cxlbl6 = named(new QLabel(QStringLiteral("编码"), pnl6), "cxlbl6");
    QFont cf = cxlbl6->font();
    cf.setPixelSize(21);
    cf.setBold(true);
    cxlbl6->setFont(cf);
    cxtxtdt4 = named(new QLineEdit(pnl6), "cxtxtdt4");
    QFont ef = cxtxtdt4->font();
    ef.setPixelSize(19);
    cxtxtdt4->setFont(ef);
    btn4 = pickButton(pnl6, "btn4");
    btn11 = named(new QPushButton(pnl6), "btn11");
    btn11->setAutoDefault(false);
    QPalette bp = btn11->palette();
    bp.setColor(QPalette::ButtonText, Qt::blue);
    btn11->setPalette(bp);
    cxchckbx1 = named(new QCheckBox(QStringLiteral("打印票据"), pnl6), "cxchckbx1");
    code->addWidget(cxlbl6);
    code->addWidget(cxtxtdt4, 1);
    code->addWidget(btn4);
    code->addWidget(btn11);
    code->addWidget(cxchckbx1);
    left->addWidget(pnl6);
    body->addLayout(left, 1);

    // Action column.
    pnl5 = panel(pnl1, "pnl5", true);
    pnl5->setFixedWidth(120);
    auto* actions = actionColumn = new QVBoxLayout(pnl5);
    actions->setContentsMargins(4, 6, 4, 6);
    btn5 = flatButton(pnl5, "btn5", QStringLiteral("修改        "));
    btn6 = flatButton(pnl5, "btn6", QStringLiteral("删除        "));
    btn7 = flatButton(pnl5, "btn7", QStringLiteral("作废        "));
    btn8 = flatButton(pnl5, "btn8", QString());
    QFont pf = btn8->font();
    pf.setBold(true);
    btn8->setFont(pf);
    QPalette rp = btn8->palette();
    rp.setColor(QPalette::ButtonText, Qt::red);
    btn8->setPalette(rp);
    actions->addWidget(btn5);
    actions->addWidget(btn6);
    actions->addWidget(btn7);
    actions->addStretch();
    actions->addWidget(btn8);
    body->addWidget(pnl5);
    root->addWidget(pnl1, 1);

    // Exit bar.
    pnl4 = panel(this, "pnl4", false);
    pnl4->setFixedHeight(33);
    auto* bar = new QHBoxLayout(pnl4);
    bar->setContentsMargins(6, 2, 6, 2);
    btn1 = flatButton(pnl4, "btn1", QStringLiteral("退出"));
    bar->addStretch();
    bar->addWidget(btn1);
    root->addWidget(pnl4);

    connect(btn1, &QPushButton::clicked, this, &Tt_base::btn1Click);
    connect(btn10, &QPushButton::clicked, this, &Tt_base::btn10Click);
}

void Tt_base::btn1Click()
{
    close();
}

void Tt_base::btn10Click()
{
    OpenHelp(this);
}

}  // namespace syt::ui
