#pragma once
// A till in networks of its own whose link to the test server drops its packets on command
// (support/dropped_link.cpp), for the tests of a server the program cannot reach. Its answers
// say how long each action held its thread.

#include "core/data/db.h"
#include "support/pg_server.h"
#include "support/waits.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace syt::test {

// The till's answer to one command, with what its connection said meanwhile ("lost", "mended").
struct TillAnswer {
    QByteArray line;
    QList<QByteArray> said;
    // "ok", "lost" or "failed" with the milliseconds the action took and the rest.
    QByteArray state() const { return line.split(' ').value(0); }
    qint64 ms() const { return line.split(' ').value(1).toLongLong(); }
    QByteArray rest() const { return line.mid(line.indexOf(' ', line.indexOf(' ') + 1) + 1); }
};

class LinkTill {
public:
    // named: the till reaches the server by a host name its own name server answers.
    explicit LinkTill(const ServerAddress& server, bool named = false)
    {
        QStringList args{QStringLiteral("%1/.s.PGSQL.%2").arg(server.host).arg(server.port), server.database, PgServer::instance().user()};
        if (named)
            args << QStringLiteral("named");
        m_process.start(QStringLiteral(SYT_DROPPED_LINK), args);
    }
    ~LinkTill()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(kHangGuardMs))
            m_process.kill();
    }
    // Empty once it is ready; else why it cannot make its networks here, for the test to skip
    // (a till that neither starts nor says why fails the test).
    QByteArray unavailable()
    {
        const QByteArray first = line();
        if (first == "ready")
            return {};
        if (!first.startsWith("unavailable"))
            ADD_FAILURE() << "the till did not start: " << first.toStdString() << errors().toStdString();
        return first;
    }
    // The next line it says; empty when it ends or says nothing for the hang guard.
    QByteArray line()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(kHangGuardMs) && !m_process.canReadLine())
                return {};
        }
        return m_process.readLine().trimmed();
    }
    void send(const char* command) { m_process.write(QByteArray(command) + '\n'); }
    // Whether it has said a line not read yet, looked at without waiting.
    bool hasLine()
    {
        m_process.waitForReadyRead(0);
        return m_process.canReadLine();
    }
    // The next line that is not the connection's own.
    TillAnswer answer()
    {
        TillAnswer a;
        for (a.line = line(); isOwn(a.line); a.line = line()) {
            if (a.line == "tried")
                ++m_tried;
            else
                a.said << a.line;
        }
        return a;
    }
    TillAnswer ask(const char* command)
    {
        send(command);
        return answer();
    }
    // An action that runs, then the cable's far end goes down.
    void actThenDrop()
    {
        EXPECT_EQ(ask("act").state(), "ok");
        EXPECT_EQ(ask("drop").line, "dropped");
    }
    // Until the connection says word.
    bool until(const QByteArray& word)
    {
        for (QByteArray l = line(); !l.isEmpty(); l = line()) {
            if (l == "tried")
                ++m_tried;
            if (l == word)
                return true;
        }
        return false;
    }
    // Until its probe of the lost server has ended count tries since it started.
    bool untilTried(int count)
    {
        while (m_tried < count)
            if (!until("tried"))
                return false;
        return true;
    }
    QString errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    static bool isOwn(const QByteArray& l) { return l == "lost" || l == "mended" || l == "tried"; }
    QProcess m_process;
    int m_tried = 0;
};

}  // namespace syt::test
