// No test waits on the clock (docs/conventions.md, "Tests, fixtures and hooks"): a test waits
// for the event itself through tests/support/waits.h, bounded by the hang guard, and the few
// limits of the program that a test shortens are named there. Anywhere else in tests/ a time
// written in the code is a wait of the test's own, and fails here with its place:
// - a sleep of any length (the test waits for the event instead: WaitUntil);
// - a wait, lock wait or timer given a time of its own (a number, or a variable of any name
//   set to one), or none where its default is a time or for ever: QProcess's 30 s,
//   QSignalSpy::wait()'s and QTest::qWaitFor's 5 s, QThread::wait()'s for ever;
// - an elapsed time or a deadline compared with one, a std::chrono duration of one;
// - a limit of the program set to a number in the test (ServerLimits, a constant named as a
//   time).
// A zero is no time: "do not wait" (a lock that fails at once, a timer for the next turn of
// the event loop); a condition variable's wait for a condition is no time either. The two
// files that wait without a limit on purpose are named below with why. A call is read whole,
// over its lines.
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

// The rules read line by line, with the file's time variables: %1 is a time.
const std::vector<QString>& linePatterns()
{
    static const std::vector<QString> p = {
        // An elapsed time or a deadline compared with a number.
        QStringLiteral(R"(\b(elapsed|hasExpired|remainingTime|msecsTo|secsTo)\s*\(\s*[^()]*\)\s*(,|[<>]=?)\s*%1)"),
        // A std::chrono duration, or a literal of one.
        QStringLiteral(R"(\b(nanoseconds|microseconds|milliseconds|seconds|minutes)\s*[({]\s*%1|\b\d[\d']*(ms|s|min)\b)"),
        // A limit of the program, or a constant named as a time, set in the test.
        QStringLiteral(R"(\.(idleInTransactionMs|keepaliveIdleS|keepaliveIntervalS|keepaliveCount|serverSendTimeoutMs|sendTimeoutMs)\s*=\s*%1)"),
        QStringLiteral(R"(\b\w*(Ms|MS|Secs|Seconds|Timeout|TimeOut)\s*(=|\{)\s*%1)"),
        // A setter of such a limit given a number (a hook's setter with its value).
        QStringLiteral(R"(\b\w*(Ms|Timeout)\s*,\s*%1\s*\))"),
    };
    return p;
}

// A wait of Qt, the standard library or the system, and which of its arguments is a time.
struct WaitCall {
    enum Time { Sleep, Any, Last };
    const char* name;  // a pattern of the call's name
    Time time;
    int given;  // the arguments it has with its time given: fewer, and it waits a time of its own or for ever
};

const std::vector<WaitCall>& waitCalls()
{
    static const std::vector<WaitCall> w = {
        {"msleep|usleep|sleep|qSleep|qWait|sleep_for|sleep_until|sqlite3_sleep|nanosleep", WaitCall::Sleep, 0},
        {"waitFor(?:Finished|Started|ReadyRead|BytesWritten|Connected|Disconnected)", WaitCall::Last, 1},
        {"qWaitForWindow\\w*|qWaitFor", WaitCall::Last, 2},
        {"wait", WaitCall::Any, 1},
        {"waitForNewConnection|wait_for|wait_until|tryAcquire|tryLock|setInterval|singleShot|start|setLockWait|\\w*busy_timeout|"
         "LetPass|QDeadlineTimer(?:\\s+\\w+)?",
         WaitCall::Any, 0},
        {"poll|epoll_wait|select", WaitCall::Last, 0},
    };
    return w;
}

// The arguments of the call whose bracket opens at open, at their own depth.
QStringList callArguments(const QString& code, qsizetype open)
{
    QStringList args;
    QString arg;
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'(' || c == u'[' || c == u'{') {
            if (depth++ == 0)
                continue;
        } else if (c == u')' || c == u']' || c == u'}') {
            if (--depth == 0)
                break;
        } else if (c == u',' && depth == 1) {
            args << arg.trimmed();
            arg.clear();
            continue;
        }
        arg += c;
    }
    if (!arg.trimmed().isEmpty() || !args.isEmpty())
        args << arg.trimmed();
    return args;
}

// "file:line: code" of each clock literal of a test source, in the order of its lines.
QStringList clockLiterals(const QString& file, const QString& text)
{
    const SourceText s = ReadSource(text);
    QString code;
    QVector<qsizetype> starts;
    for (const QString& line : s.code) {
        starts << code.size();
        code += line + u'\n';
    }
    const auto lineAt = [&starts](qsizetype pos) { return int(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()); };
    // A variable of any name set to a time: "budget" of "const int budget = 5000;".
    QStringList names;
    for (const QString& set : {QStringLiteral(R"(\b(\w+)\s*=(?!=)\s*%1\s*[;,)}])"),
                               QStringLiteral(R"(\b(?:int|long|qint64|unsigned|auto|double)\s+(\w+)\s*[({]\s*%1\s*[)}])")})
        for (auto it = QRegularExpression(set.arg(kTime)).globalMatch(code); it.hasNext();) {
            const QString name = it.next().captured(1);
            // A port is a number a server is started on, not a time it is waited for.
            if (!name.endsWith(QLatin1String("Port")) && !name.endsWith(QLatin1String("port")))
                names << QRegularExpression::escape(name);
        }
    const QString time = names.isEmpty() ? kTime : QStringLiteral("(%1|\\b(%2)\\b)").arg(kTime, names.join(u'|'));
    const QRegularExpression isTime(QStringLiteral("^%1$").arg(time));
    std::set<int> lines;
    for (const WaitCall& w : waitCalls()) {
        const QRegularExpression call(QStringLiteral(R"(\b(%1)\s*[({])").arg(QLatin1String(w.name)));
        for (auto it = call.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QStringList args = callArguments(code, m.capturedEnd() - 1);
            bool timed = w.time == WaitCall::Sleep || args.size() < w.given;
            if (w.time == WaitCall::Any)
                timed = timed || std::any_of(args.begin(), args.end(), [&isTime](const QString& a) { return isTime.match(a).hasMatch(); });
            else if (w.time == WaitCall::Last && !args.isEmpty())
                timed = timed || isTime.match(args.last()).hasMatch();
            if (timed)
                lines.insert(lineAt(m.capturedStart()));
        }
    }
    for (const QString& p : linePatterns()) {
        const QRegularExpression re(p.arg(time));
        for (int i = 0; i < s.code.size(); ++i)
            if (re.match(s.code[i]).hasMatch())
                lines.insert(i + 1);
    }
    QStringList out;
    for (const int line : lines)
        out << QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(s.plain[line - 1].trimmed().left(100));
    return out;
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
        {"Qt's default time, or for ever",
         "ASSERT_TRUE(p.waitForStarted());\nQTest::qWaitForWindowActive(&w);\nASSERT_TRUE(spy.wait());\nthread.wait();\n"
         "const bool done = QTest::qWaitFor([&] {\n  return x;\n});\n",
         5},
        {"a signal spy's, a thread's or a condition's wait given a time",
         "ASSERT_TRUE(spy.wait(5000));\nthread.wait(2000);\ncondition.wait(&mutex, 100);\nQSignalSpy::wait(1'000);\n", 4},
        {"a time in a variable of any name, and a call over several lines",
         "const int budget = 5000;\nASSERT_TRUE(spy.wait(budget));\nint limit{2000};\np.waitForFinished(limit);\n"
         "QTest::qWaitFor(\n    [&] { return done; },\n    budget);\nif (t.elapsed() > budget)\n  ;\n"
         "void waitAWhile(QSignalSpy& s, int patience = 300) { s.wait(patience); }\n",
         5},
        {"an event waited for, without a time",
         "m_changed.wait(lock, [this] { return m_started; });\nASSERT_TRUE(spy.wait(kHangGuardMs));\n"
         "thread.wait(test::kHangGuardMs);\nint rows = 500;\nAddLogRows(db(), rows);\nQTest::qWaitFor(\n  [&] { return x; },\n  kHangGuardMs);\n",
         0},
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
         "// QThread::msleep(20) in a comment\nlabel(\"sleep(1)\");\nauto col = 5ms_value;\nASSERT_TRUE(waitForWriter(\"kept\", 3));\n"
         "const int kPort = 5432;\ncluster->start(kPort, false);\n",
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
