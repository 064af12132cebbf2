#include "ui/kit/shellrun.h"

#include "core/data/apppaths.h"
#include "core/data/inifile.h"

#include <QProcess>
#include <QStandardPaths>

namespace syt::ui {

namespace {

ProgramStarter& starter()
{
    static ProgramStarter s;
    return s;
}

QStringList configured(const QString& key, const QStringList& candidates)
{
    const IniFile config = Config();
    if (config.exists()) {
        const QString cmd = config.ReadString(QStringLiteral("CONFIG"), key).trimmed();
        if (!cmd.isEmpty())
            return QProcess::splitCommand(cmd);
    }
    for (const QString& c : candidates) {
        if (!QStandardPaths::findExecutable(c).isEmpty())
            return {c};
    }
    return {};
}

bool start(QStringList command)
{
    if (command.isEmpty())
        return false;
    const QString program = command.takeFirst();
    if (starter())
        return starter()(program, command);
    return QProcess::startDetached(program, command, AppPaths::programDir());
}

}  // namespace

ProgramStarter SetProgramStarter(ProgramStarter s)
{
    ProgramStarter previous = std::move(starter());
    starter() = std::move(s);
    return previous;
}

QStringList CalculatorCommand()
{
    return configured(QStringLiteral("JISUANQI"), {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
                                                   QStringLiteral("mate-calc"), QStringLiteral("galculator"),
                                                   QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")});
}

QStringList NotepadCommand()
{
    return configured(QStringLiteral("JISHIBEN"),
                      {QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"), QStringLiteral("mousepad"),
                       QStringLiteral("pluma"), QStringLiteral("xed"), QStringLiteral("kate"),
                       QStringLiteral("kwrite"), QStringLiteral("leafpad")});
}

QStringList OpenerCommand(const QString& urlOrPath)
{
    QStringList cmd = configured(QStringLiteral("LIULANQI"), {QStringLiteral("xdg-open")});
    if (cmd.isEmpty())
        cmd = QStringList{QStringLiteral("xdg-open")};
    return cmd << urlOrPath;
}

bool StartCalculator()
{
    return start(CalculatorCommand());
}

bool StartNotepad()
{
    return start(NotepadCommand());
}

bool OpenDocument(const QString& urlOrPath)
{
    return start(OpenerCommand(urlOrPath));
}

bool OpenHelp()
{
    return OpenDocument(AppPaths::helpFile());
}

}  // namespace syt::ui
