#include "support/driver_run.h"

#include "core/data/db.h"

#include <QThread>
#include <algorithm>

namespace syt::test {

std::unique_ptr<QProcess> StartDriver(const QString& dbPath, const QString& kinds, unsigned seed, const QString& stop,
                                      const QString& folder)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::SeparateChannels);
    QStringList args{dbPath, kinds, QString::number(seed)};
    if (!stop.isEmpty() || !folder.isEmpty())
        args << (stop.isEmpty() ? QStringLiteral("0") : stop);
    if (!folder.isEmpty())
        args << folder;
    p->start(QStringLiteral(SYT_POSTING_DRIVER), args);
    EXPECT_TRUE(p->waitForStarted(5000)) << p->errorString().toStdString();
    return p;
}

int SoakSeconds(const char* variable)
{
    return qEnvironmentVariableIsSet(variable) ? qEnvironmentVariableIntValue(variable) : 0;
}

QString StopArg(const char* soakVariable, int postings)
{
    const int seconds = SoakSeconds(soakVariable);
    return seconds > 0 ? QString::number(seconds) : QStringLiteral("%1p").arg(postings);
}

::testing::AssertionResult EndedCleanly(QProcess& driver, const char* soakVariable)
{
    if (!driver.waitForFinished((std::max(SoakSeconds(soakVariable), 60) + 60) * 1000))
        return ::testing::AssertionFailure() << "the driver did not end";
    const std::string err = driver.readAllStandardError().toStdString();
    if (driver.exitStatus() != QProcess::NormalExit || driver.exitCode() != 0)
        return ::testing::AssertionFailure() << "the driver crashed or exited with " << driver.exitCode() << ": " << err;
    const QString out = QString::fromUtf8(driver.readAllStandardOutput());
    if (!out.startsWith(QStringLiteral("posted ")) || out.section(u' ', 1, 1).toInt() <= 0)
        return ::testing::AssertionFailure() << "the driver posted nothing: " << out.toStdString() << err;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult KilledWhileRunning(QProcess& driver, int ms)
{
    QThread::msleep(ms);
    if (driver.state() != QProcess::Running)
        return ::testing::AssertionFailure() << "the driver ended before the kill: " << driver.readAllStandardError().toStdString();
    driver.kill();  // SIGKILL
    if (!driver.waitForFinished(5000))
        return ::testing::AssertionFailure() << "the killed driver did not end";
    if (driver.exitStatus() != QProcess::CrashExit)
        return ::testing::AssertionFailure() << "the killed driver did not end as a crash";
    return ::testing::AssertionSuccess();
}

int DriverSwitches(Db& db)
{
    return db.scalar(QStringLiteral("select count(*) from (select who, lag(who) over (order by bseqid) as before from "
                                    "(select bseqid, replace(substr(bz, 1, instr(bz, '-')), '零售', '第') as who "
                                    "from t_bill_header where bz like '第%-%单' or bz like '零售%-%')) where who <> before"))
        .toInt();
}

}  // namespace syt::test
