#pragma once
// Save, open and folder dialogs, answerable by tests like Msg.
// Filters are written as pairs "label|pattern|label|pattern" ("Excel文件 (*.xlsx)|*.xlsx").

#include <QString>
#include <QVector>
#include <functional>

class QWidget;

namespace syt::ui {

struct FileDialogRequest {
    enum Kind { Save, Open, Folder };
    Kind kind = Save;
    QString title;
    QString filter;
    QString defaultExt;  // without the dot; added when the chosen name has no extension
    QString initialDir;  // empty: the dialog's own start folder
    QString fileName;    // the name offered (save dialogs)
};

// Returns the chosen file or folder, or an empty text when the user cancelled.
QString RunFileDialog(const FileDialogRequest& request, QWidget* parent = nullptr);

// "label|pattern|..." to Qt's "label (pattern);;..." form; the label is kept as written
// and the pattern appended in parentheses when the label does not already show it.
QString QtFilter(const QString& filter);

using FileDialogAnswerer = std::function<QString(const FileDialogRequest&)>;
// Returns the previous answerer; an empty function shows real dialogs again.
FileDialogAnswerer SetFileDialogAnswerer(FileDialogAnswerer answerer);

// Tests: records every request and answers from a queue (an empty text = cancel).
class FileDialogCapture {
public:
    explicit FileDialogCapture(QVector<QString> answers = {});
    ~FileDialogCapture();
    FileDialogCapture(const FileDialogCapture&) = delete;
    FileDialogCapture& operator=(const FileDialogCapture&) = delete;

    void answer(const QString& a) { m_answers << a; }
    const QVector<FileDialogRequest>& requests() const { return m_requests; }

private:
    QVector<QString> m_answers;
    QVector<FileDialogRequest> m_requests;
    FileDialogAnswerer m_previous;
};

}  // namespace syt::ui
