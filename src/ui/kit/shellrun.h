#pragma once
// Starting the desktop's helpers: calculator, text editor, and the opener of pages,
// files and folders. Commands come from config.ini [CONFIG] JISUANQI (calculator),
// JISHIBEN (editor) and LIULANQI (pages, files and folders); without a setting the first
// known program found on the PATH is used, and xdg-open for pages. Nothing waits for the
// program. When it is missing (none configured or found, or it does not start) one box
// says which program is missing and where to set it, and the call returns false.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace syt::ui {

bool StartCalculator(QWidget* parent = nullptr);
bool StartNotepad(QWidget* parent = nullptr);
// A web address, a file or a folder, in the desktop's program for it.
bool OpenDocument(const QString& urlOrPath, QWidget* parent = nullptr);
// The help file beside the program.
bool OpenHelp(QWidget* parent = nullptr);
// Any other helper: command is the program and its arguments (empty when none is known);
// missing is the box shown when it does not start.
bool StartHelper(QStringList command, const QString& missing, QWidget* parent = nullptr);

// The command line that would run, split into program and arguments (empty when no
// program was found).
QStringList CalculatorCommand();
QStringList NotepadCommand();
QStringList OpenerCommand(const QString& urlOrPath);

// The boxes for a missing helper ("温馨提示", warning icon).
QString MissingCalculatorText();  // "未找到计算器程序…"
QString MissingNotepadText();     // "未找到记事本程序…"
QString MissingOpenerText();      // "未找到打开网页、文件和文件夹的程序…"

// Tests: receives program and arguments instead of starting anything, and answers
// whether the program started (false: as if it were missing).
using ProgramStarter = std::function<bool(const QString& program, const QStringList& args)>;
ProgramStarter SetProgramStarter(ProgramStarter starter);

}  // namespace syt::ui
