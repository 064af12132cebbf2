#include "ui/masterdata/f_flwh.h"

#include "ui/kit/codetree.h"
#include "ui/kit/opener.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace syt::ui {

Tt_flwh::Tt_flwh(int mode, QWidget* parent) : Tt_base_1(parent), m_mode(mode), m_table(CodeTableOfMode(mode))
{
    setObjectName(QStringLiteral("t_flwh"));
    setWindowTitle(QStringLiteral("分类维护"));

    m_lbl1 = new QLabel(this);
    m_lbl1->setObjectName(QStringLiteral("lbl1"));
    m_lbl1->setVisible(false);
    m_btn5 = new QPushButton(QStringLiteral("选择"), this);
    m_btn5->setObjectName(QStringLiteral("btn5"));
    m_btn5->setAutoDefault(false);

    m_editor = new CodeTreeEditor(this);
    m_editor->setObjectName(QStringLiteral("codetree"));
    m_btn4 = new QPushButton(QStringLiteral("退出(Esc)"), m_editor->panel());
    m_btn4->setObjectName(QStringLiteral("btn4"));
    m_btn4->setAutoDefault(false);
    m_editor->buttonRow()->addWidget(m_btn4);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_lbl1, 1);
    bar->addWidget(m_btn5);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_editor, 1);

    connect(m_btn5, &QPushButton::clicked, this, &Tt_flwh::btn5Click);
    connect(m_btn4, &QPushButton::clicked, this, &QDialog::close);
    connect(m_editor, &CodeTreeEditor::nodeActivated, this, [this] { btn5Click(); });
    connect(m_editor, &CodeTreeEditor::nodeShown, this, [this](const QString& name) {
        if (!m_table)
            return;
        m_lbl1->setText(CodeTableOf(*m_table).nodePrefix + name);
        m_lbl1->setVisible(true);
    });
}

void Tt_flwh::FormShow()
{
    if (m_table) {
        setWindowTitle(CodeTableOf(*m_table).caption);
        m_editor->setTable(m_table);
    }
    m_editor->rebuild();
}

void Tt_flwh::btn5Click()
{
    if (!CategoryModePicks(m_mode))
        return;  // maintenance only
    const QString name = m_editor->selectedName();
    if (!name.isEmpty()) {
        m_editor->nameBox()->setText(name);
        m_chosen = name.trimmed();
    }
    done(m_chosen ? QDialog::Accepted : QDialog::Rejected);
}

std::optional<QString> PickCategory(CategoryEditorMode mode, QWidget* opener)
{
    Tt_flwh f(mode, opener);
    OpenModal(f);
    return f.chosen();
}

}  // namespace syt::ui
