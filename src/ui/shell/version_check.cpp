/*
 * Fetches the version file. HttpGet runs one GET inside a local event loop that a single-shot
 * timer bounds. RunVersionCheck hands the body, with the host, to VersionCheckMessage and uses the
 * shared time-out.
 */
#include "ui/shell/version_check.h"

#include "core/login/login.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <utility>

namespace syt::ui {

namespace {
// The time-out in milliseconds, read by RunVersionCheck and changed through the setter.
int g_timeoutMs = 10000;
}  // namespace

int VersionCheckTimeoutMs()
{
    return g_timeoutMs;
}

int SetVersionCheckTimeoutMs(int ms)
{
    // std::exchange returns the old value, so the first SetVersionCheckTimeoutMs(500) returns
    // 10000 and a test can restore it.
    return std::exchange(g_timeoutMs, ms);
}

std::optional<QByteArray> HttpGet(const QString& url, int timeoutMs)
{
    const QUrl u(url);
    if (url.isEmpty() || !u.isValid())
        return std::nullopt;
    QNetworkAccessManager nam;
    QNetworkRequest req(u);
    req.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("shiyuntong/1.7.0"));
    req.setRawHeader("Accept", "text/html, */*");
    QNetworkReply* reply = nam.get(req);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    // On time-out the reply is aborted, which emits finished and quits the loop. The flag stops
    // the aborted reply from counting as an answer.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // The loop starts only while the reply is still running. ExcludeUserInputEvents lets the
    // window repaint but holds back clicks and keys until it returns.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    std::optional<QByteArray> body;
    // A reply with no HTTP status reads as 0 and fails the 2xx range check.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!timedOut && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
        body = reply->readAll();
    // The manager deletes the reply with itself.
    return body;
}

QString RunVersionCheck()
{
    const QString host = VersionCheckHost();
    return VersionCheckMessage(HttpGet(VersionCheckUrl(host), g_timeoutMs), host);
}

}  // namespace syt::ui
