#include "ui/shell/f_gyxt.h"

#include "ui/kit/form.h"
#include "ui/kit/linklabel.h"
#include "ui/kit/widgetutil.h"
#include "ui/shell/f_main.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace syt::ui {

QString Tt_gyxt::caption()
{
    // AppVersionText is appended untrimmed, so any leading space it carries separates it from the
    // caption; the version label below trims it instead.
    return QStringLiteral("关于《石韵通》") + Tt_main::AppVersionText();
}

Tt_gyxt::Tt_gyxt(QWidget* parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("Tt_gyxt"));
    setWindowTitle(caption());
    // The flags list only the title, system menu and close button, so the window has no minimize
    // or maximize button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(20, 16, 20, 12);

    auto* title = new QLabel(Tt_main::productTitle() + QStringLiteral(" 建材瓷砖进销存管理系统"), this);
    title->setObjectName(QStringLiteral("lbl1"));
    QFont tf = title->font();
    tf.setPixelSize(16);
    tf.setBold(true);
    title->setFont(tf);
    col->addWidget(title);
    auto* version = new QLabel(QStringLiteral("版本:") + Tt_main::AppVersionText().trimmed(), this);
    version->setObjectName(QStringLiteral("lbl2"));
    col->addWidget(version);
    auto* contact = new QLabel(QStringLiteral("技术支持:请联系您的软件供应商"), this);
    contact->setObjectName(QStringLiteral("lbl3"));
    col->addWidget(contact);
    auto* web = new QWidget(this);
    FormRows webRow(web);
    webRow.layout()->setContentsMargins(0, 0, 0, 0);
    auto* link = named(new LinkLabel(Tt_main::makerPage(), Tt_main::makerPage(), web), "lbl5");
    webRow.add(QStringLiteral("网址:"), link);
    webRow.layout()->setColumnStretch(1, 1);
    col->addWidget(web);

    auto* warning = new QLabel(QStringLiteral(
        "警告：本计算机程序受著作权法和国际公约的保护，未经授权擅自复制或传播本程序的部分或全部，"
        "可能受到严厉的民事及刑事制裁，并将在法律许可的范围内受到最大可能的起诉。"), this);
    warning->setObjectName(QStringLiteral("lbl4"));
    warning->setWordWrap(true);
    col->addSpacing(8);
    col->addWidget(warning);
    col->addStretch();

    col->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("确定"), nullptr, [this] { accept(); }}}));
    setFixedSize(440, 300);
}

void Tt_gyxt::FormShow()
{
    // The button is found by the object name ButtonBar gave it; if that name changes, the focus is
    // silently not set.
    if (auto* ok = findChild<QPushButton*>(QStringLiteral("btn1")))
        ok->setFocus();
}

}  // namespace syt::ui
