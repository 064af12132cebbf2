#pragma once
// Starting the desktop's helpers: calculator, text editor, and the opener of pages,
// files and folders. Commands come from config.ini [CONFIG] JISUANQI (calculator),
// JISHIBEN (editor) and LIULANQI (pages, files and folders); without a setting the first
// known program found on the PATH is used, and xdg-open for pages. Nothing waits for the
// program, and a failure to start it is not reported.

#include <QString>
#include <QStringList>
#include <functional>

namespace syt::ui {

bool StartCalculator();
bool StartNotepad();
// A web address, a file or a folder, in the desktop's program for it.
bool OpenDocument(const QString& urlOrPath);
// The help file beside the program.
bool OpenHelp();

// The command line that would run, split into program and arguments (empty when no
// program was found).
QStringList CalculatorCommand();
QStringList NotepadCommand();
QStringList OpenerCommand(const QString& urlOrPath);

// Tests: receives program and arguments instead of starting anything.
using ProgramStarter = std::function<bool(const QString& program, const QStringList& args)>;
ProgramStarter SetProgramStarter(ProgramStarter starter);

}  // namespace syt::ui
