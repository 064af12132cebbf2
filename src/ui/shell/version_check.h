#pragma once
// The version check's request: one HTTP GET of the version file, waited for with a
// time-out while the window stays painted.

#include <QByteArray>
#include <QString>
#include <optional>

namespace syt::ui {

// The body of a successful (2xx) answer; nothing when the address is empty, the request
// fails, the server answers with an error status or does not answer within timeoutMs.
std::optional<QByteArray> HttpGet(const QString& url, int timeoutMs);

// 10 seconds; tests shorten it. The setter returns the time-out it replaces.
int VersionCheckTimeoutMs();
int SetVersionCheckTimeoutMs(int ms);

// Asks the configured host and returns the message to show.
QString RunVersionCheck();

}  // namespace syt::ui
