/*
 * Builds helper command lines and starts them detached. Each command comes from a [CONFIG] key of
 * config.ini when that key holds a non-empty value, else from the first candidate name found on
 * the PATH. StartHelper then splits off the program and runs it through the installed test starter
 * or QProcess::startDetached in the program's directory. When nothing started, it shows the given
 * warning box.
 */
#include "ui/kit/shellrun.h"

#include "core/data/apppaths.h"
#include "core/data/inifile.h"
#include "ui/kit/msg.h"

#include <QProcess>
#include <QStandardPaths>
#include <utility>

namespace syt::ui {

namespace {

ProgramStarter& starter()
{
    static ProgramStarter s;
    return s;
}

// A configured value is split with Qt's shell-like quoting, so "kate -n" gives {kate, -n}. A found
// candidate is returned by its bare name, not its full path. An empty list means nothing was
// configured or found.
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

}  // namespace

ProgramStarter SetProgramStarter(ProgramStarter s)
{
    return std::exchange(starter(), std::move(s));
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
    // The opener gets xdg-open even when it is not on the PATH, so the start then fails and the
    // missing-opener box shows instead of an empty command running.
    if (cmd.isEmpty())
        cmd = QStringList{QStringLiteral("xdg-open")};
    return cmd << urlOrPath;
}

QString MissingCalculatorText()
{
    return QStringLiteral("未找到计算器程序，请安装计算器，或在config.ini的[CONFIG] JISUANQI中设置它的命令");
}

QString MissingNotepadText()
{
    return QStringLiteral("未找到记事本程序，请安装文本编辑器，或在config.ini的[CONFIG] JISHIBEN中设置它的命令");
}

QString MissingOpenerText()
{
    return QStringLiteral(
        "未找到打开网页、文件和文件夹的程序，请安装xdg-utils，或在config.ini的[CONFIG] LIULANQI中设置它的命令");
}

bool StartHelper(QStringList command, const QString& missing, QWidget* parent)
{
    bool started = false;
    if (!command.isEmpty()) {
        const QString program = command.takeFirst();
        // An installed test starter replaces the real start entirely, and its false answer counts
        // as a missing program.
        started = starter() ? starter()(program, command)
                            : QProcess::startDetached(program, command, AppPaths::programDir());
    }
    if (!started)
        Msg(missing, QStringLiteral("温馨提示"), QMessageBox::Warning, QMessageBox::Ok, parent);
    return started;
}

bool StartCalculator(QWidget* parent)
{
    return StartHelper(CalculatorCommand(), MissingCalculatorText(), parent);
}

bool StartNotepad(QWidget* parent)
{
    return StartHelper(NotepadCommand(), MissingNotepadText(), parent);
}

bool OpenDocument(const QString& urlOrPath, QWidget* parent)
{
    return StartHelper(OpenerCommand(urlOrPath), MissingOpenerText(), parent);
}

bool OpenHelp(QWidget* parent)
{
    return OpenDocument(AppPaths::helpFile(), parent);
}

}  // namespace syt::ui
