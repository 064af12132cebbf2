/*
 * Builds the two widgets the admin list screens share: a bold 21-pixel blue title named cxlbl5,
 * and a named button with auto-default turned off so Enter never presses it.
 */
#include "ui/admin/admin_ui.h"

#include "ui/kit/widgetutil.h"

#include <QLabel>
#include <QPushButton>

namespace syt::ui {

QLabel* AdminTitle(QWidget* parent, const QString& text)
{
    auto* l = named(new QLabel(text, parent), "cxlbl5");
    QFont f = l->font();
    f.setPixelSize(21);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: blue;"));
    return l;
}

QPushButton* AdminButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = named(new QPushButton(caption, parent), name);
    b->setAutoDefault(false);
    return b;
}

}  // namespace syt::ui
