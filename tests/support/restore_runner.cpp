// A program that restores a shop and can be killed at a chosen moment: connects the program's
// own connection to the database, as the program does at login, in the program folder given,
// and restores the copy (a copy without a record is taken). At the step named it prints
// "at <step>" and waits until it is killed or its standard input closes; a restore that
// runs to its end prints "done".
#include "core/admin/backup.h"
#include "core/data/apppaths.h"
#include "core/data/db.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

using namespace syt;

namespace {

const char* stepName(admin::RestoreStep s)
{
    switch (s) {
    case admin::RestoreStep::Check:
        return "check";
    case admin::RestoreStep::SafetyCopy:
        return "safety";
    case admin::RestoreStep::Replace:
        return "replace";
    case admin::RestoreStep::Commit:
        return "commit";
    case admin::RestoreStep::Committed:
        return "committed";
    }
    return "";
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 6) {
        std::fprintf(stderr, "usage: restore_runner <program folder> <database> <copy> <safety copy> <step>\n");
        return 2;
    }
    AppPaths::setProgramDir(QString::fromLocal8Bit(argv[1]));
    const QString stop = QString::fromLatin1(argv[5]);
    try {
        Db::main().ConnectDatabase(QString::fromLocal8Bit(argv[2]));
        admin::RestoreDatabase(
            Db::main(), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
            [&stop](admin::RestoreStep s) {
                if (stop != QLatin1String(stepName(s)))
                    return;
                std::printf("at %s\n", stepName(s));
                std::fflush(stdout);
                char buf[256];
                while (::read(STDIN_FILENO, buf, sizeof buf) > 0) {
                }
                std::_Exit(3);
            },
            [] { return true; });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("done\n");
    return 0;
}
