// Starting another program that holds a shop open (support/shop_holder.cpp).
#pragma once

#include "support/waits.h"

#include <QProcess>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace syt::test {

// A second process with the program's connection open on dbPath; it lets go when its
// standard input is closed (closeWriteChannel) and, like any program, when it is killed.
// Returns once it has the file open.
inline std::unique_ptr<QProcess> StartShopHolder(const QString& dbPath)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(QStringLiteral(SYT_SHOP_HOLDER), {dbPath});
    EXPECT_TRUE(p->waitForStarted(kHangGuardMs)) << p->errorString().toStdString();
    while (!p->canReadLine() && p->waitForReadyRead(kHangGuardMs)) {
    }
    EXPECT_EQ(p->readLine().trimmed(), QByteArray("open")) << p->readAllStandardError().toStdString();
    return p;
}

// Closes the holder's input and waits for it to end.
inline void StopShopHolder(QProcess& holder)
{
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(kHangGuardMs));
    EXPECT_EQ(holder.exitCode(), 0) << holder.readAllStandardError().toStdString();
}

}  // namespace syt::test
