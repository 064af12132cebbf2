/*
 * A modal list chooser. The constructor fills the list, preselects the row at current when it is
 * in range, and both 确定 and a double click on a row run choose(), which records the current row
 * and accepts. 取消 rejects and leaves chosen() at -1.
 */
#include "ui/masterdata/f_spsz.h"

#include "ui/kit/form.h"
#include "ui/kit/widgetutil.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace syt::ui {

Tt_spsz::Tt_spsz(Kind kind, const QStringList& items, int current, QWidget* parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_spsz"));
    setWindowTitle(kind == Format ? QStringLiteral("视频格式") : QStringLiteral("视频调整"));
    resize(360, 300);
    m_list = named(new QListWidget(this), "lst1");
    m_list->addItems(items);
    // A current of -1 or one past the end leaves no row selected, so an immediate 确定 records -1.
    if (current >= 0 && current < items.size())
        m_list->setCurrentRow(current);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(kind == Format ? QStringLiteral("请选择摄像头的视频格式：")
                                                : QStringLiteral("请选择使用的摄像头："),
                                 this));
    if (items.isEmpty())
        layout->addWidget(new QLabel(QStringLiteral("（无可选项）"), this));
    layout->addWidget(m_list, 1);
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("确定"), nullptr, [this] { choose(); }},
                                       {"btn2", QStringLiteral("取消"), nullptr, [this] { reject(); }}}));
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { choose(); });
}

void Tt_spsz::choose()
{
    // currentRow() is -1 when no row is current, so chosen() can still be -1 after an accept.
    m_chosen = m_list->currentRow();
    accept();
}

}  // namespace syt::ui
