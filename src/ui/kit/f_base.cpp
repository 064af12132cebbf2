/*
 * Builds the fixed layout of a document-entry form: a title strip with a help button, a colored
 * header holding partner, handler, remark, warehouse and date fields, a line grid whose footer
 * sums are stored, a code-entry row, a right-hand action column and a bottom exit bar. The
 * constructor creates every widget, passes each through named() with a short name, and keeps
 * pointers in members so later code can reach them. The three local helpers give the repeated
 * pieces one look. Of the buttons built here, only exit and help are connected; the rest are left
 * unconnected in this constructor.
 */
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



// Colored panels paint kSkyBlue through the palette's Window role; setAutoFillBackground is
// required because a plain QFrame does not fill its background, so without it the color would
// never show. Uncolored panels keep the parent's background.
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

// NoFocus keeps Tab moving between the edit boxes and stops a click on "..." from taking focus
// away from the field being typed in.
QToolButton* pickButton(QWidget* parent, const char* name)
{
    auto* b = named(new QToolButton(parent), name);
    b->setText(QStringLiteral("..."));
    b->setToolTip(QStringLiteral("执行查询"));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// With autoDefault off, a focused flat button does not become a dialog's default button, so Enter
// pressed in an edit box does not fire it.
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
    // Zero margins and spacing let the strips and panels sit flush against each other and the
    // window edges.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Title strip.
    titleBar = named(new QFrame(this), "bvl1");
    titleBar->setFrameShape(QFrame::Panel);
    titleBar->setFrameShadow(QFrame::Raised);
    titleBar->setFixedHeight(42);
    auto* strip = titleStrip = new QHBoxLayout(titleBar);
    strip->setContentsMargins(8, 2, 8, 2);
    title = named(new QLabel(QStringLiteral("单"), titleBar), "cxlbl5");
    QFont tf = title->font();
    tf.setPixelSize(21);
    tf.setBold(true);
    tf.setUnderline(true);
    title->setFont(tf);
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, Qt::blue);
    title->setPalette(tp);
    helpButton = flatButton(titleBar, "btn10", QStringLiteral("帮助"));
    strip->addWidget(title);
    strip->addStretch();
    strip->addWidget(helpButton);
    root->addWidget(titleBar);

    bodyPanel = panel(this, "pnl1", false);
    auto* body = new QHBoxLayout(bodyPanel);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // This column stacks the header, the grid and the code row, and gets stretch 1 in the body, so
    // it takes all width left over by the 120-pixel action column.
    auto* left = linesColumn = new QVBoxLayout;
    left->setSpacing(0);

    // Header fields.
    headerPanel = panel(bodyPanel, "pnl2", true);
    headerPanel->setFixedHeight(81);
    auto* head = new QHBoxLayout(headerPanel);
    head->setContentsMargins(6, 4, 6, 4);
    // Column 0 holds the labels; column 1 holds a row of box plus "..." button, so the remark box
    // lines up under the partner box.
    auto* fields = headerFields = new QGridLayout;
    partnerLabel = named(new QLabel(headerPanel), "cxlbl1");
    partnerBox = named(new QLineEdit(headerPanel), "cxtxtdt1");
    partnerBox->setFixedWidth(225);
    partnerButton = pickButton(headerPanel, "btn2");
    handlerLabel = named(new QLabel(headerPanel), "cxlbl3");
    handlerBox = named(new QLineEdit(headerPanel), "cxtxtdt3");
    handlerBox->setFixedWidth(113);
    handlerButton = pickButton(headerPanel, "btn3");
    remarkLabel = named(new QLabel(headerPanel), "cxlbl2");
    remarkBox = named(new QLineEdit(headerPanel), "cxtxtdt2");
    remarkBox->setFixedWidth(433);
    fields->addWidget(partnerLabel, 0, 0);
    auto* row0 = new QHBoxLayout;
    row0->setSpacing(2);
    row0->addWidget(partnerBox);
    row0->addWidget(partnerButton);
    row0->addSpacing(8);
    row0->addWidget(handlerLabel);
    row0->addWidget(handlerBox);
    row0->addWidget(handlerButton);
    row0->addStretch();
    fields->addLayout(row0, 0, 1);
    fields->addWidget(remarkLabel, 1, 0);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(remarkBox);
    row1->addStretch();
    fields->addLayout(row1, 1, 1);
    head->addLayout(fields, 1);

    // The warehouse panel is nested inside the header at a fixed 196 pixels; the combo spans both
    // grid columns of row 0, and the date label and box share row 1.
    warehousePanel = panel(headerPanel, "pnl3", true);
    warehousePanel->setFixedWidth(196);
    auto* right = warehouseFields = new QGridLayout(warehousePanel);
    right->setContentsMargins(2, 2, 2, 2);
    warehouseBox = named(new QComboBox(warehousePanel), "cbb1");
    warehouseBox->setEditable(false);
    dateLabel = named(new QLabel(QStringLiteral("发生日期"), warehousePanel), "cxlbl4");
    dateBox = named(new DateBox(warehousePanel), "cxdtdt1");
    right->addWidget(warehouseBox, 0, 0, 1, 2);
    right->addWidget(dateLabel, 1, 0);
    right->addWidget(dateBox, 1, 1);
    head->addWidget(warehousePanel);
    left->addWidget(headerPanel);

    // Lines.
    linesGrid = named(new Grid(bodyPanel), "cxgrd1");
    linesGrid->setIndicatorWidth(30);
    // The footer is the document's total, which the posting books and the settlement takes.
    linesGrid->setFooterSumsStored(true);
    // Each entry gives caption, field name and width, then an optional display format ("0.00" on
    // quantity) and a flag that only the goodsid column sets.
    linesGrid->setColumns({
        {QStringLiteral("代号"), QStringLiteral("goodsid"), 40, QString(), true},
        {QStringLiteral("规格"), QStringLiteral("spec"), 70},
        {QStringLiteral("单位"), QStringLiteral("unit"), 30},
        {QStringLiteral("厂家/产地"), QStringLiteral("company"), 100},
        {QStringLiteral("数量"), QStringLiteral("total"), 50, QStringLiteral("0.00")},
        {QStringLiteral("颜色"), QStringLiteral("color"), 60},
    });
    // The footer sums the total field with format "0.00" and counts records with the text "记录:0"
    // against goodsid.
    linesGrid->setFooterItems({
        {FooterItem::Sum, QStringLiteral("total"), QStringLiteral("0.00"), QStringLiteral("total")},
        {FooterItem::Sum, QString(), QStringLiteral("0.00"), QString()},
        {FooterItem::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("goodsid")},
    });
    // Stretch 1 gives the grid all spare height; the header (81) and code row (41) are fixed.
    left->addWidget(linesGrid, 1);

    // Code entry row.
    codePanel = panel(bodyPanel, "pnl6", true);
    codePanel->setFixedHeight(41);
    auto* code = codeRow = new QHBoxLayout(codePanel);
    code->setContentsMargins(6, 2, 6, 2);
    codeLabel = named(new QLabel(QStringLiteral("编码"), codePanel), "cxlbl6");
    QFont cf = codeLabel->font();
    cf.setPixelSize(21);
    cf.setBold(true);
    codeLabel->setFont(cf);
    codeBox = named(new QLineEdit(codePanel), "cxtxtdt4");
    QFont ef = codeBox->font();
    ef.setPixelSize(19);
    codeBox->setFont(ef);
    searchButton = pickButton(codePanel, "btn4");
    addButton = named(new QPushButton(codePanel), "btn11");
    addButton->setAutoDefault(false);
    QPalette bp = addButton->palette();
    bp.setColor(QPalette::ButtonText, Qt::blue);
    addButton->setPalette(bp);
    printSlip = named(new QCheckBox(QStringLiteral("打印票据"), codePanel), "cxchckbx1");
    code->addWidget(codeLabel);
    // The code box takes the row's spare width while label, search button, add button and checkbox
    // keep their natural size.
    code->addWidget(codeBox, 1);
    code->addWidget(searchButton);
    code->addWidget(addButton);
    code->addWidget(printSlip);
    left->addWidget(codePanel);
    body->addLayout(left, 1);

    // Action column.
    actionPanel = panel(bodyPanel, "pnl5", true);
    actionPanel->setFixedWidth(120);
    auto* actions = actionColumn = new QVBoxLayout(actionPanel);
    actions->setContentsMargins(4, 6, 4, 6);
    editButton = flatButton(actionPanel, "btn5", QStringLiteral("修改        "));
    deleteButton = flatButton(actionPanel, "btn6", QStringLiteral("删除        "));
    voidButton = flatButton(actionPanel, "btn7", QStringLiteral("作废        "));
    postButton = flatButton(actionPanel, "btn8", QString());
    // The post button starts with no text; it is set apart only by bold red lettering.
    QFont pf = postButton->font();
    pf.setBold(true);
    postButton->setFont(pf);
    QPalette rp = postButton->palette();
    rp.setColor(QPalette::ButtonText, Qt::red);
    postButton->setPalette(rp);
    actions->addWidget(editButton);
    actions->addWidget(deleteButton);
    actions->addWidget(voidButton);
    // The stretch pushes the post button to the bottom of the column, away from edit, delete and
    // void.
    actions->addStretch();
    actions->addWidget(postButton);
    body->addWidget(actionPanel);
    root->addWidget(bodyPanel, 1);

    // Exit bar.
    exitBar = panel(this, "pnl4", false);
    exitBar->setFixedHeight(33);
    auto* bar = new QHBoxLayout(exitBar);
    bar->setContentsMargins(6, 2, 6, 2);
    exitButton = flatButton(exitBar, "btn1", QStringLiteral("退出"));
    bar->addStretch();
    bar->addWidget(exitButton);
    root->addWidget(exitBar);

    connect(exitButton, &QPushButton::clicked, this, &Tt_base::quit);
    connect(helpButton, &QPushButton::clicked, this, &Tt_base::showHelp);
}

void Tt_base::quit()
{
    // Going through close() rather than hiding lets any close handling on the widget run.
    close();
}

void Tt_base::showHelp()
{
    // The form is passed to OpenHelp as this widget.
    OpenHelp(this);
}

}  // namespace syt::ui
