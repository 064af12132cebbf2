// The templates shipped in resources/prints: readable, stored as the program writes them,
// printable on a fresh install, and the document slips only use columns of t_detail and
// the header values of their document.
#include "core/data/db.h"
#include "core/printing/design.h"
#include "core/printing/document.h"
#include "core/printing/template.h"
#include "support/fixtures.h"
#include "ui/kit/report_render.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::printing;

namespace {

QString shippedDir()
{
    return QStringLiteral(SYT_SOURCE_DIR "/resources/prints/");
}

QStringList shippedNames()
{
    QStringList names = QDir(shippedDir()).entryList({QStringLiteral("*.frf")}, QDir::Files, QDir::Name);
    for (QString& n : names)
        n.chop(4);
    return names;
}

}  // namespace

TEST(DefaultTemplates, EveryOneLoadsUnchangedAndLaysOut)
{
    const QStringList names = shippedNames();
    ASSERT_GE(names.size(), 80);
    for (const QString& name : names) {
        ReportTemplate t;
        QString error;
        ASSERT_EQ(LoadTemplateFile(shippedDir() + name + QStringLiteral(".frf"), &t, &error), LoadStatus::Ok)
            << name.toStdString() << error.toStdString();
        // Saving an untouched template in the designer rewrites the same bytes.
        QFile f(shippedDir() + name + QStringLiteral(".frf"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> want = f.readAll().split('\n'), got = ToJson(t).split('\n');
        for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
            const QByteArray a = want.value(i), b = got.value(i);
            if (a != b) {
                ADD_FAILURE() << name.toStdString() << " line " << i + 1 << ": file " << a.toStdString() << " | saved "
                              << b.toStdString();
                break;
            }
        }
        const LaidOutReport laid = ui::LayoutWithFonts(t, ReportData(), {});
        EXPECT_TRUE(laid.error.isEmpty()) << name.toStdString();
        EXPECT_GE(laid.pageCount(), 1) << name.toStdString();
    }
}

TEST(DefaultTemplates, DocumentSlipsUseOnlyColumnsOfThePostedLines)
{
    syt::test::TempShop shop;
    const QStringList columns = shop.db().columnNames(QStringLiteral("t_detail"));
    ASSERT_FALSE(columns.isEmpty());
    ReportValues values{{QStringLiteral("firm"), QString()}, {QStringLiteral("title"), QString()}};
    for (const QString& v : DocumentPrintValueNames())  // the header's values
        values.insert(v, QString());
    const NameScope scope(columns, values);
    const QStringList slips = {"购进入库", "购进退货", "销售出库", "销售退回", "零售出库", "零售退回", "采购订单", "销售订单",
                               "购进调价", "库存盈亏", "库存报溢", "异动入库", "异动出库", "异动移入", "异动移出", "期初入库"};
    for (const QString& name : slips) {
        ReportTemplate t;
        ASSERT_EQ(LoadTemplateFile(shippedDir() + name + QStringLiteral(".frf"), &t, nullptr), LoadStatus::Ok)
            << name.toStdString();
        const auto issues = ReportDesignDoc(t).issues(scope);
        EXPECT_TRUE(issues.empty()) << name.toStdString() << ": " << (issues.empty() ? "" : issues[0].message.toStdString());
    }
}

TEST(DefaultTemplates, GeneratorAndFilesAgree)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 not installed";
    QProcess p;
    p.start(python, {QStringLiteral(SYT_SOURCE_DIR "/tools/gen_default_prints.py"), QStringLiteral("--check")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
}
