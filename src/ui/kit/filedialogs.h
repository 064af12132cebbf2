#pragma once
// Save, open and folder dialogs, answerable by tests like Msg.
// Filters are written as pairs "label|pattern|label|pattern" ("Excel文件 (*.xlsx)|*.xlsx").
//
// Every file dialog of the program is Qt's own (never the desktop's) with an icon and type
// provider that looks at file names only. A dialog that reads a listed file to find its type
// opens data.db (or its -wal, -shm) in this process, and closing that descriptor drops every
// POSIX lock SQLite holds on the file: another program may then checkpoint and delete the
// WAL under us. A chosen file that is the open database or one of its companions is refused.

#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class QFileDialog;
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
    // The login's database chooser: the open database may be chosen (only its path is kept).
    bool databaseChoice = false;
};

// Returns the chosen file or folder, or an empty text when the user cancelled.
QString RunFileDialog(const FileDialogRequest& request, QWidget* parent = nullptr);

// "label|pattern|..." to Qt's "label (pattern);;..." form; the label is kept as written
// and the pattern appended in parentheses when the label does not already show it.
QString QtFilter(const QString& filter);

// The dialog RunFileDialog shows for a request, prepared as below.
std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogRequest& request, QWidget* parent = nullptr);
// Qt's widgets instead of the desktop's dialog, and the provider that reads no file. Call it
// before the dialog is given its folder.
void PrepareFileDialog(QFileDialog& dialog);
// Prepares every file dialog of the process as it is shown, also those Qt opens by itself
// (the print dialog's 打印到文件 browse button), and turns the desktop's dialogs off. main
// calls it once.
void InstallFileDialogGuard();

using FileDialogAnswerer = std::function<QString(const FileDialogRequest&)>;
// Returns the previous answerer; an empty function shows real dialogs again.
FileDialogAnswerer SetFileDialogAnswerer(FileDialogAnswerer answerer);

// Tests: runs each dialog RunFileDialog shows instead of its modal loop and returns its
// result (QDialog::Accepted with a file selected, or Rejected). Returns the previous runner.
using FileDialogRunner = std::function<int(QFileDialog&)>;
FileDialogRunner SetFileDialogRunner(FileDialogRunner runner);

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
