#include "support/driver_run.h"

#include "core/data/db.h"
#include "support/waits.h"

#include <QEventLoop>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTimer>

namespace syt::test {

namespace {

QProcessEnvironment driverEnvironment(bool gate)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SYT_DRIVER_PROGRESS"), QStringLiteral("1"));
    if (gate)
        env.insert(QStringLiteral("SYT_DRIVER_GATE"), QStringLiteral("stdin"));
    else
        env.remove(QStringLiteral("SYT_DRIVER_GATE"));
    return env;
}

// Reads the driver's standard error line by line until done(line) holds; false, with why set,
// when the driver ends first or says nothing for the hang guard.
template <class Done>
bool readUntil(QProcess& driver, const char* waitingFor, Done done, std::string* why)
{
    driver.setReadChannel(QProcess::StandardError);
    QByteArray last;
    for (;;) {
        while (!driver.canReadLine()) {
            if (driver.state() == QProcess::NotRunning) {
                *why = std::string("the driver ended while the test waited for ") + waitingFor + ": " +
                       (last + '\n' + driver.readAllStandardError()).toStdString();
                return false;
            }
            if (!driver.waitForReadyRead(kHangGuardMs) && driver.state() == QProcess::Running && !driver.canReadLine()) {
                *why = std::string("the driver said nothing for ") + std::to_string(kHangGuardMs / 60000) +
                       " minutes while the test waited for " + waitingFor + " (last it said: " + last.toStdString() + ")";
                return false;
            }
        }
        last = driver.readLine().trimmed();
        if (last.startsWith("posting failed")) {
            *why = last.toStdString();
            return false;
        }
        if (done(last))
            return true;
    }
}

// "turn N" or "post N": the turn and whether its posting has begun; -1 for any other line.
int saidTurn(const QByteArray& line, bool* posting)
{
    const bool turn = line.startsWith("turn ");
    *posting = line.startsWith("post ");
    if (!turn && !*posting)
        return -1;
    return line.mid(5).toInt();
}

// The driver's standard error without its progress lines, for a failure's message.
std::string errorsOf(QProcess& driver)
{
    std::string out;
    for (const QByteArray& line : driver.readAllStandardError().split('\n')) {
        bool posting = false;
        if (!line.isEmpty() && line != "ready" && saidTurn(line, &posting) < 0)
            out += line.toStdString() + '\n';
    }
    return out;
}

}  // namespace

std::unique_ptr<QProcess> StartDriver(const QString& dbPath, const QString& kinds, unsigned seed, const QString& stop,
                                      const QString& folder)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->setProcessEnvironment(driverEnvironment(false));
    QStringList args{dbPath, kinds, QString::number(seed)};
    if (!stop.isEmpty() || !folder.isEmpty())
        args << (stop.isEmpty() ? QStringLiteral("0") : stop);
    if (!folder.isEmpty())
        args << folder;
    p->start(QStringLiteral(SYT_POSTING_DRIVER), args);
    EXPECT_TRUE(p->waitForStarted(kHangGuardMs)) << p->errorString().toStdString();
    return p;
}

std::unique_ptr<QProcess> StartDriverAtGate(const QString& dbPath, const QString& kinds, unsigned seed, const QString& stop,
                                            const QString& folder)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(driverEnvironment(true));
    QStringList args{dbPath, kinds, QString::number(seed), stop.isEmpty() ? QStringLiteral("0") : stop};
    if (!folder.isEmpty())
        args << folder;
    p->start(QStringLiteral(SYT_POSTING_DRIVER), args);
    EXPECT_TRUE(p->waitForStarted(kHangGuardMs)) << p->errorString().toStdString();
    std::string why;
    EXPECT_TRUE(readUntil(*p, "its \"ready\"", [](const QByteArray& l) { return l == "ready"; }, &why)) << why;
    return p;
}

void OpenGate(QProcess& driver)
{
    driver.write("go\n");
    driver.waitForBytesWritten(kHangGuardMs);
}

std::vector<std::unique_ptr<QProcess>> StartDriversTogether(const QString& dbPath, const QString& kinds,
                                                            const QVector<unsigned>& seeds, const QString& stop,
                                                            const QStringList& folders)
{
    std::vector<std::unique_ptr<QProcess>> drivers;
    for (qsizetype i = 0; i < seeds.size(); ++i)
        drivers.push_back(StartDriverAtGate(dbPath, kinds, seeds[i], stop, i < folders.size() ? folders[i] : QString()));
    for (const std::unique_ptr<QProcess>& p : drivers)
        OpenGate(*p);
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

::testing::AssertionResult EndedCleanly(const std::vector<QProcess*>& drivers)
{
    // Waits for the ends in one event loop, so that no driver's pipe fills while the test
    // waits for another; every line a driver says puts the guard off.
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    guard.setInterval(kHangGuardMs);
    bool hung = false;
    int running = 0;
    std::vector<QMetaObject::Connection> links;
    for (QProcess* p : drivers) {
        if (p->state() == QProcess::NotRunning)
            continue;
        ++running;
        links.push_back(QObject::connect(p, &QProcess::readyReadStandardError, &guard, [&guard] { guard.start(); }));
        links.push_back(QObject::connect(p, &QProcess::finished, &loop, [&running, &loop] {
            if (--running == 0)
                loop.quit();
        }));
    }
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
        hung = true;
        loop.quit();
    });
    if (running > 0) {
        guard.start();
        loop.exec();
    }
    for (const QMetaObject::Connection& c : links)
        QObject::disconnect(c);
    if (hung)
        return ::testing::AssertionFailure() << "a driver said nothing for " << kHangGuardMs / 60000
                                             << " minutes while the test waited for the drivers to end";
    for (size_t i = 0; i < drivers.size(); ++i) {
        QProcess& d = *drivers[i];
        const std::string err = errorsOf(d);
        if (d.exitStatus() != QProcess::NormalExit || d.exitCode() != 0)
            return ::testing::AssertionFailure() << "driver " << i + 1 << " crashed or exited with " << d.exitCode() << ": " << err;
        const QString out = QString::fromUtf8(d.readAllStandardOutput());
        if (!out.startsWith(QStringLiteral("posted ")) || out.section(u' ', 1, 1).toInt() <= 0)
            return ::testing::AssertionFailure() << "driver " << i + 1 << " posted nothing: " << out.toStdString() << err;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult EndedCleanly(QProcess& driver)
{
    return EndedCleanly(std::vector<QProcess*>{&driver});
}

::testing::AssertionResult EndedCleanly(const std::vector<std::unique_ptr<QProcess>>& drivers)
{
    std::vector<QProcess*> plain;
    for (const std::unique_ptr<QProcess>& p : drivers)
        plain.push_back(p.get());
    return EndedCleanly(plain);
}

KillPoint RandomKillPoint(QRandomGenerator& rnd, int firstTurn, int lastTurn)
{
    KillPoint k;
    k.turn = int(rnd.bounded(firstTurn, lastTurn + 1));
    k.posting = rnd.bounded(2) == 1;
    k.jitterMs = int(rnd.bounded(0, kKillSpreadMs));
    return k;
}

::testing::AssertionResult KilledAt(QProcess& driver, const KillPoint& at)
{
    const std::string what = "turn " + std::to_string(at.turn) + (at.posting ? "'s posting" : "");
    std::string why;
    const bool reached = readUntil(
        driver, what.c_str(),
        [&at](const QByteArray& line) {
            bool posting = false;
            const int turn = saidTurn(line, &posting);
            return turn > at.turn || (turn == at.turn && (posting || !at.posting));
        },
        &why);
    if (!reached)
        return ::testing::AssertionFailure() << why;
    if (at.jitterMs > 0)
        LetPass(at.jitterMs);
    if (driver.state() != QProcess::Running)
        return ::testing::AssertionFailure() << "the driver ended before the kill: " << errorsOf(driver);
    driver.kill();  // SIGKILL
    if (!driver.waitForFinished(kHangGuardMs))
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
