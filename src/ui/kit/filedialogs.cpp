#include "ui/kit/filedialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

namespace syt::ui {

namespace {

FileDialogAnswerer& answerer()
{
    static FileDialogAnswerer a;
    return a;
}

}  // namespace

QString QtFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        // "*.*" means every file on Windows; here a name need not have a dot.
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        // Qt filters by the text in the last parentheses of the label.
        const int open = int(label.lastIndexOf(u'('));
        if (open >= 0 && label.endsWith(u')'))
            label = label.left(open).trimmed();
        out << QStringLiteral("%1 (%2)").arg(label, patterns);
    }
    return out.join(QStringLiteral(";;"));
}

FileDialogAnswerer SetFileDialogAnswerer(FileDialogAnswerer a)
{
    FileDialogAnswerer previous = std::move(answerer());
    answerer() = std::move(a);
    return previous;
}

QString RunFileDialog(const FileDialogRequest& r, QWidget* parent)
{
    if (answerer())
        return answerer()(r);
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        qWarning("File dialog without an answerer: %s", qPrintable(r.title));
        return {};
    }
    if (!parent)
        parent = QApplication::activeWindow();
    if (r.kind == FileDialogRequest::Folder)
        return QFileDialog::getExistingDirectory(parent, r.title, r.initialDir);

    QFileDialog dlg(parent, r.title, r.initialDir, QtFilter(r.filter));
    dlg.setAcceptMode(r.kind == FileDialogRequest::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(r.kind == FileDialogRequest::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!r.defaultExt.isEmpty())
        dlg.setDefaultSuffix(r.defaultExt);
    if (!r.fileName.isEmpty())
        dlg.selectFile(r.fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().constFirst();
}

FileDialogCapture::FileDialogCapture(QVector<QString> answers) : m_answers(std::move(answers))
{
    m_previous = SetFileDialogAnswerer([this](const FileDialogRequest& r) {
        m_requests << r;
        return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
    });
}

FileDialogCapture::~FileDialogCapture()
{
    SetFileDialogAnswerer(std::move(m_previous));
}

}  // namespace syt::ui
