#include "support/driver_run.h"

#include "core/data/db.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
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

std::vector<std::unique_ptr<QProcess>> StartDriversTogether(const QString& dbPath, const QString& kinds,
                                                            const QVector<unsigned>& seeds, const QString& stop,
                                                            const QStringList& folders)
{
    static QTemporaryDir gates;
    static int n = 0;
    const QString gate = gates.filePath(QStringLiteral("gate%1").arg(++n));
    std::vector<std::unique_ptr<QProcess>> drivers;
    for (qsizetype i = 0; i < seeds.size(); ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SYT_DRIVER_GATE"), gate);
        p->setProcessEnvironment(env);
        QStringList args{dbPath, kinds, QString::number(seeds[i]), stop.isEmpty() ? QStringLiteral("0") : stop};
        if (i < folders.size())
            args << folders[i];
        p->start(QStringLiteral(SYT_POSTING_DRIVER), args);
        EXPECT_TRUE(p->waitForStarted(5000)) << p->errorString().toStdString();
        drivers.push_back(std::move(p));
    }
    for (const std::unique_ptr<QProcess>& p : drivers) {
        QByteArray said;
        p->setReadChannel(QProcess::StandardError);
        while (!said.contains("ready") && p->state() == QProcess::Running && p->waitForReadyRead(60000))
            said += p->readAllStandardError();
        p->setReadChannel(QProcess::StandardOutput);
        EXPECT_TRUE(said.contains("ready")) << "a driver never got ready: " << said.toStdString();
    }
    QFile open(gate);
    EXPECT_TRUE(open.open(QIODevice::WriteOnly));
    return drivers;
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

::testing::AssertionResult EndedCleanly(QProcess& driver, const char* soakVariable, int fixedSeconds)
{
    const int seconds = SoakSeconds(soakVariable) > 0 ? SoakSeconds(soakVariable) : fixedSeconds;
    if (!driver.waitForFinished((seconds + 60) * 1000))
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
    // The delay counts from the driver's "ready", so that a slow start-up does not eat it.
    QByteArray said;
    driver.setReadChannel(QProcess::StandardError);
    while (!said.contains("ready") && driver.state() == QProcess::Running && driver.waitForReadyRead(60000))
        said += driver.readAllStandardError();
    driver.setReadChannel(QProcess::StandardOutput);
    if (!said.contains("ready"))
        return ::testing::AssertionFailure() << "the driver never got ready: " << said.toStdString()
                                             << driver.readAllStandardError().toStdString();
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
    // Who wrote each document, in posting order: its remark up to the first '-', a till's
    // "零售" read as the driver's "第".
    Query q(db, QStringLiteral("select bz from t_bill_header where bz like '第%-%单' or bz like '零售%-%' order by bseqid"));
    q.exec();
    int switches = 0;
    QString before;
    while (q.next()) {
        const QString bz = q.str(QStringLiteral("bz"));
        QString who = bz.left(bz.indexOf(u'-') + 1);
        who.replace(QStringLiteral("零售"), QStringLiteral("第"));
        if (!before.isNull() && who != before)
            ++switches;
        before = who;
    }
    return switches;
}

}  // namespace syt::test
