#include "support/driver_run.h"

#include "core/data/db.h"

#include <gtest/gtest.h>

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

int DriverSwitches(Db& db)
{
    return db.scalar(QStringLiteral("select count(*) from (select who, lag(who) over (order by bseqid) as before from "
                                    "(select bseqid, replace(substr(bz, 1, instr(bz, '-')), '零售', '第') as who "
                                    "from t_bill_header where bz like '第%-%单' or bz like '零售%-%')) where who <> before"))
        .toInt();
}

}  // namespace syt::test
