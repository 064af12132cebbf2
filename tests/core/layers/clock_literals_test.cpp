// No test waits on the clock (docs/conventions.md, "Tests, fixtures and hooks"): a test waits
// for the event itself through tests/support/waits.h, bounded by the hang guard, and the few
// limits of the program that a test shortens are named there. Anywhere else in tests/ a time
// written in the code is a wait of the test's own, and fails here with its place:
// - a sleep of any length (the test waits for the event instead: WaitUntil);
// - a wait, lock wait or timer given a number of its own, or none where Qt's default (30 s,
//   5 s) is a time too;
// - an elapsed time or a deadline compared with a number, a std::chrono duration of one;
// - a limit of the program set to a number in the test (ServerLimits, a constant named as a
//   time).
// A zero is no time: "do not wait" (a lock that fails at once, a timer for the next turn of
// the event loop). The two files that wait without a limit on purpose are named below with
// why. Read line by line: a time on a line of its own, after a condition of several lines,
// is not seen.
#include "source_text.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <vector>

using namespace syt::test;

namespace {

const QString& testsDir()
{
    static const QString dir = QStringLiteral(SYT_SOURCE_DIR "/tests/");
    return dir;
}

// A number of milliseconds or seconds as a test writes it: 100, 2'000, 5 * 60 * 1000, -1;
// never a lone 0.
const QString kTime = QStringLiteral(R"((-\s*1\b|0*[1-9][\d']*(\s*\*\s*\d[\d']*)*))");

const std::vector<QRegularExpression>& patterns()
{
    static const std::vector<QRegularExpression> p = [] {
        std::vector<QRegularExpression> out;
        for (const QString& re : {
                 // Sleeps, whatever they are given.
                 QStringLiteral(R"(\b(msleep|usleep|sleep|qSleep|qWait|sleep_for|sleep_until|sqlite3_sleep|nanosleep)\s*\()"),
                 // A wait or a timer given a time of its own.
                 QStringLiteral(R"(\b(waitFor(Finished|Started|ReadyRead|BytesWritten|NewConnection|Connected|Disconnected)|)"
                                R"(qWaitForWindow\w*|wait_for|wait_until|tryAcquire|tryLock|setInterval|singleShot|start|setLockWait|)"
                                R"(\w*busy_timeout|LetPass|QDeadlineTimer(\s+\w+)?)\s*[({]\s*([^(){};]*,\s*)?%1\s*[,)}])")
                     .arg(kTime),
                 // QTest::qWaitFor's time after its condition, on the same line; poll's last.
                 QStringLiteral(R"(\b(qWaitFor|poll|epoll_wait|select)\s*\(.*,\s*%1\s*\))").arg(kTime),
                 // Qt's waits that default to a time (30 s for a process, 5 s for a window).
                 QStringLiteral(R"(\bwaitFor(Finished|Started|ReadyRead|BytesWritten)\s*\(\s*\)|\bqWaitForWindow\w*\s*\([^(),]*\))"),
                 // An elapsed time or a deadline compared with a number.
                 QStringLiteral(R"(\b(elapsed|hasExpired|remainingTime|msecsTo|secsTo)\s*\(\s*[^()]*\)\s*(,|[<>]=?)\s*%1)").arg(kTime),
                 QStringLiteral(R"(\bhasExpired\s*\(\s*%1\s*\))").arg(kTime),
                 // A std::chrono duration, or a literal of one.
                 QStringLiteral(R"(\b(nanoseconds|microseconds|milliseconds|seconds|minutes)\s*[({]\s*%1|\b\d[\d']*(ms|s|min)\b)").arg(kTime),
                 // A limit of the program, or a constant named as a time, set in the test.
                 QStringLiteral(R"(\.(idleInTransactionMs|keepaliveIdleS|keepaliveIntervalS|keepaliveCount|serverSendTimeoutMs|sendTimeoutMs)\s*=\s*%1)").arg(kTime),
                 QStringLiteral(R"(\b\w*(Ms|MS|Secs|Seconds|Timeout|TimeOut)\s*(=|\{)\s*%1)").arg(kTime),
                 // A setter of such a limit given a number (a hook's setter with its value).
                 QStringLiteral(R"(\b\w*(Ms|Timeout)\s*,\s*%1\s*\))").arg(kTime),
             })
            out.emplace_back(re);
        return out;
    }();
    return p;
}

// Files of tests/ allowed a time of their own, with why; each must still need it.
struct TimeAllowed {
    const char* file;
    const char* why;
};

const std::vector<TimeAllowed>& timesAllowed()
{
    static const std::vector<TimeAllowed> a = {
        {"support/tcp_relay.cpp",
         "the relay's own thread waits for traffic or its stop without a limit: it stands for the network, and "
         "the test that stands it up waits for what goes through it by the hang guard"},
        {"core/releases/release_shop_writer.cpp",
         "copied into the trees of releases that have no support/waits.h (scripts/release-fixture.sh): it waits for its "
         "dump tools without a limit, and runs only when a release's shops are made"},
    };
    return a;
}

// "file:line: code" of each clock literal of a test source.
QStringList clockLiterals(const QString& file, const QString& text)
{
    QStringList out;
    const SourceText s = ReadSource(text);
    for (int i = 0; i < s.code.size(); ++i) {
        for (const QRegularExpression& re : patterns()) {
            if (re.match(s.code[i]).hasMatch()) {
                out << QStringLiteral("%1:%2: %3").arg(file).arg(i + 1).arg(s.plain[i].trimmed().left(100));
                break;
            }
        }
    }
    return out;
}

}  // namespace

TEST(ClockLiterals, FindsATimeWrittenInATestAndNotTheGuardOrAnEvent)
{
    const struct {
        const char* name;
        const char* source;
        int found;
    } cases[] = {
        {"sleeps", "QThread::msleep(20);\nusleep(2000);\nstd::this_thread::sleep_for(pause);\nQTest::qWait(100);\n", 4},
        {"a wait of its own",
         "p.waitForFinished(120000);\np.waitForReadyRead(2'000);\nQTest::qWaitFor([&] { return x; }, 5000);\n"
         "QDeadlineTimer guard(5 * 60 * 1000);\nsqlite3_busy_timeout(h, 10000);\ndb.setLockWait(50);\ntimer.start(100);\n"
         "p.waitForFinished(-1);\nif (::poll(&p, 1, 50) <= 0)\n",
         9},
        {"Qt's default time", "ASSERT_TRUE(p.waitForStarted());\nQTest::qWaitForWindowActive(&w);\n", 2},
        {"an elapsed time or a duration",
         "ASSERT_LT(guard.elapsed(), 120000);\nif (t.elapsed() > 500)\n  ;\nauto d = std::chrono::milliseconds(5);\nusing namespace "
         "std::chrono_literals;\nauto e = 200ms;\n",
         4},
        {"a limit of the program or a time named in the test",
         "limits.idleInTransactionMs = 300;\nconstexpr int kWaitMs = 100;\nint shortTimeout{500};\n"
         "ScopedHook h(&SetVersionCheckTimeoutMs, 500);\nLetPass(20);\n",
         5},
        {"the guard, an event, no wait at all",
         "p.waitForFinished(kHangGuardMs);\nQTest::qWaitFor(done, test::kHangGuardMs);\nASSERT_TRUE(WaitUntil([&] { return x; }));\n"
         "QTest::qWaitForWindowActive(&w, kHangGuardMs);\nsqlite3_busy_timeout(h, 0);\nQTimer::singleShot(0, [] {});\n::poll(&p, 1, 0);\n"
         "limits.idleInTransactionMs = kShortIdleInTransactionMs;\nLetPass(at.jitterMs);\n",
         0},
        {"numbers that are no time",
         "p.start(program, {QStringLiteral(\"7\")});\nfor (int i = 0; i < 400; ++i)\n  ;\nAddLogRows(db(), 500);\n"
         "// QThread::msleep(20) in a comment\nlabel(\"sleep(1)\");\nauto col = 5ms_value;\nASSERT_TRUE(waitForWriter(\"kept\", 3));\n",
         0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clockLiterals(QStringLiteral("f"), QString::fromUtf8(c.source)).size(), c.found)
            << c.name << ":\n"
            << clockLiterals(QStringLiteral("f"), QString::fromUtf8(c.source)).join(u'\n').toStdString();
}

TEST(ClockLiterals, OnlyWaitsHNamesATime)
{
    QStringList found;
    int files = 0;
    QDirIterator it(testsDir(), {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.cc")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = path.mid(testsDir().size());
        if (rel == QLatin1String("support/waits.h") || rel.startsWith(QLatin1String("fixtures/")))
            continue;
        ++files;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            found << clockLiterals(rel, QString::fromUtf8(f.readAll()));
    }
    ASSERT_GT(files, 100) << "the tests were not found under " << testsDir().toStdString();
    found.sort();
    QStringList outside;
    std::set<QString> used;
    for (const QString& f : found) {
        const QString file = f.section(u':', 0, 0);
        const bool ok = std::any_of(timesAllowed().begin(), timesAllowed().end(),
                                    [&file](const TimeAllowed& a) { return file == QLatin1String(a.file); });
        if (ok)
            used.insert(file);
        else
            outside << f;
    }
    for (const TimeAllowed& a : timesAllowed())
        EXPECT_TRUE(used.count(QLatin1String(a.file))) << a.file << " no longer needs its place among the allowed";
    EXPECT_TRUE(outside.isEmpty()) << "a time of a test's own (wait for the event, bounded by the hang guard of "
                                    "tests/support/waits.h; a limit of the program that a test shortens is named there):\n"
                                 << outside.join(u'\n').toStdString();
}
