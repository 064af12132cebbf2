/*
 * Helpers that find a screen's controls by object name, click buttons, read and set their text,
 * list one grid field's values as text, and extract a PDF's text through pdftotext.
 */
#include "support/widgets.h"
#include "support/waits.h"

#include "ui/kit/grid.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>

namespace syt::test {

void click(const QWidget& w, const char* button)
{
    // child already records a test failure when no such button exists, so a missing name fails the
    // test and nothing is clicked.
    if (auto* b = child<QAbstractButton>(w, button))
        b->click();
}

QString text(const QWidget& w, const char* name)
{
    // Looked up in a fixed order: line edit, then label, then combo box. The first control found
    // with that name gives the text.
    const QString n = QString::fromUtf8(name);
    if (auto* e = w.findChild<QLineEdit*>(n))
        return e->text();
    if (auto* l = w.findChild<QLabel*>(n))
        return l->text();
    if (auto* c = w.findChild<QComboBox*>(n))
        return c->currentText();
    // No matching control records a failure but returns an empty string, so the test goes on.
    ADD_FAILURE() << "no text control " << name;
    return QString();
}

void setText(const QWidget& w, const char* name, const QString& text)
{
    if (auto* e = child<QLineEdit>(w, name))
        e->setText(text);
}

QStringList ColumnValues(const ui::Grid* grid, const QString& field)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->rows()->value(r, field).toString();
    return out;
}

QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // A process that fails to start or runs past kHangGuardMs gives an empty string.
    if (!p.waitForFinished(syt::test::kHangGuardMs))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace syt::test
