/*
 * Builds shops as an earlier release left them, for upgrade tests. MakeOldShop copies a fresh shop
 * and takes it back: it drops the views, strips the writers' rule, removes the generation rows,
 * and drops the upgrade's tables and columns. It then applies the OldShopOptions and ends by
 * checkpointing and closing. RewriteTableStatements edits SQLite's stored CREATE statements in
 * place. TablePages reads each table's root page, so a test can tell a rebuilt table from one that
 * was kept.
 */
#include "support/old_shop.h"

#include "core/data/db.h"
#include "core/data/writerguard.h"
#include "support/fixtures.h"

namespace syt::test {

QStringList UpgradeTables()
{
    return {QStringLiteral("t_buy_tj"), QStringLiteral("t_rc"), QStringLiteral("t_ygkq"), QStringLiteral("t_jbkq"),
            QStringLiteral("t_qjkq"), QStringLiteral("t_goods_dr"), QStringLiteral("t_member_dr"),
            QStringLiteral("t_company_dr")};
}

QStringList UpgradeColumns()
{
    return {QStringLiteral("t_jxc.totaltj"), QStringLiteral("t_jxc.amounttj"), QStringLiteral("t_rc.mr"),
            QStringLiteral("t_goods_info.jpgbs"), QStringLiteral("t_bill_header.qkje"), QStringLiteral("t_member.jpg"),
            QStringLiteral("t_member.jpgbs"), QStringLiteral("t_sale.bqj"), QStringLiteral("t_sale.hs"),
            QStringLiteral("t_sale_gdqd.bqj"), QStringLiteral("t_sale_gdqd.ywlx"), QStringLiteral("t_sale_gdqd.hs"),
            QStringLiteral("t_sale_gdqd.gdid"), QStringLiteral("t_sale.workstation"), QStringLiteral("t_sale_ls_th.workstation")};
}

void MakeOldShop(const QString& path, const OldShopOptions& options)
{
    CopyFreshShop(path);
    Db db(QStringLiteral("old-shop-maker"));
    // A connection of its own, apart from Db::main(), closed at the end.
    db.ConnectDatabase(path);
    // The views of a new file name columns that old files lack.
    for (const QString& view : db.viewNames())
        db.execScript(QStringLiteral("drop view \"%1\"").arg(view));
    // Tables of a build before the writers' rule and the generations, so that their columns
    // can be taken back.
    RewriteTableStatements(db, [](const QString& sql) { return WithoutWriterGuard(sql); });
    // The rows named generation and release go, so the file carries neither mark.
    db.execScript(QStringLiteral("delete from t_schema_state where name in ('generation', 'release')"));
    // t_rc goes here too; upperCaseScheduleTable brings it back as T_RC without mr.
    for (const QString& t : UpgradeTables())
        db.execScript(QStringLiteral("drop table %1").arg(t));
    if (options.upperCaseScheduleTable)
        db.execScript(QStringLiteral("create table T_RC(ID integer primary key autoincrement, txtime text, bz text)"));
    // SQLite refuses to drop an indexed column, so this index goes before t_sale_gdqd.gdid does.
    db.execScript(QStringLiteral("drop index ix_sale_gdqd_gdid"));
    for (const QString& tc : UpgradeColumns()) {
        const QStringList p = tc.split(u'.');
        // Its table is already gone, or remade without mr.
        if (p[0] == QLatin1String("t_rc"))
            continue;
        db.execScript(QStringLiteral("alter table %1 drop column %2").arg(p[0], p[1]));
    }
    if (options.plainPasswords)
        db.execScript(QStringLiteral("update t_user_info set pass='666'"));
    if (options.withoutSaleTable)
        db.execScript(QStringLiteral("drop table t_sale"));
    // The version column BBH ends up missing, empty, '235' or 'abc'.
    switch (options.version) {
    case OldVersion::Missing:
        db.execScript(QStringLiteral("alter table t_jbsz drop column BBH"));
        break;
    case OldVersion::Empty:
        db.execScript(QStringLiteral("update t_jbsz set BBH=''"));
        break;
    case OldVersion::V235:
        db.execScript(QStringLiteral("update t_jbsz set BBH='235'"));
        break;
    case OldVersion::NotANumber:
        db.execScript(QStringLiteral("update t_jbsz set BBH='abc'"));
        break;
    }
    if (!options.script.isEmpty())
        db.execScript(options.script);
    // Copies the WAL back into the main file and empties the -wal file, so the file at path alone
    // holds every change.
    db.execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    db.close();
}

QMap<QString, QString> TablePages(Db& db)
{
    QMap<QString, QString> out;
    // A server has no sqlite_master, so the map stays empty.
    if (db.engine() == Engine::Postgres)
        return out;
    // Names in lower case, so T_RC and t_rc land under the same key.
    Query q(db, QStringLiteral("select lower(name), rootpage from sqlite_master where type='table'"));
    q.exec();
    while (q.next())
        out.insert(q.value(0).toString(), q.value(1).toString());
    return out;
}

void RewriteTableStatements(Db& db, const std::function<QString(const QString&)>& fn)
{
    // Every statement is read and the query ended before sqlite_master is written, so the table is
    // not updated while it is still being read.
    QVector<std::pair<QString, QString>> statements;
    {
        Query q(db, QStringLiteral("select name, sql from sqlite_master where type='table' and sql is not null"));
        q.exec();
        while (q.next())
            statements.append({q.str(QStringLiteral("name")), fn(q.str(QStringLiteral("sql")))});
    }
    Transaction t(db);
    // Writes under writable_schema leave schema_version alone; bumping it, say 41 to 42, makes
    // SQLite read the schema again.
    const int version = db.scalar(QStringLiteral("PRAGMA schema_version")).toInt();
    db.execScript(QStringLiteral("PRAGMA writable_schema=ON"));
    // Only the sql column changes; rootpage and the rows stay as they were.
    for (const auto& [name, sql] : statements)
        db.exec(QStringLiteral("update sqlite_master set sql=:s where type='table' and name=:n"),
                {{QStringLiteral(":s"), sql}, {QStringLiteral(":n"), name}});
    db.execScript(QStringLiteral("PRAGMA schema_version=%1").arg(version + 1));
    db.execScript(QStringLiteral("PRAGMA writable_schema=OFF"));
    t.commit();
}

}  // namespace syt::test
