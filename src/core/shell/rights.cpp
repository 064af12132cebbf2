/*
 * Holds the fixed rights tree and the t_user_qx reads and writes behind the right checks.
 * RightsTree builds its flat node list once. HasRight looks for one matching row, and CheckRight
 * turns that answer into an EntryCheck carrying a RefusalText. SaveRights and LoadRights replace
 * and read a user's names as a whole list, and RightsEditorUsers lists the t_user_info rows the
 * editor shows.
 */
#include "core/shell/rights.h"

namespace syt {

const QVector<RightNode>& RightsTree()
{
    // Built by an immediately invoked lambda into a function-local static, so the list is made
    // once and every call returns the same reference.
    static const QVector<RightNode> tree = [] {
        QVector<RightNode> t;
        // Appends the group node and then its rights, so each group comes before its members in
        // the flat list, e.g. 其它权限, then 价格维护 and 钱箱出入款历史.
        auto group = [&t](const char* name, std::initializer_list<const char*> rights) {
            t.push_back({RightNode::Group, QString::fromUtf8(name)});
            for (const char* r : rights)
                t.push_back({RightNode::Right, QString::fromUtf8(r)});
        };
        t.push_back({RightNode::Root, QStringLiteral("全部权限")});
        group("信息维护", {"员工考勤", "商品信息", "会员管理", "客户管理", "仓库维护", "用户维护", "权限管理",
                           "基础设置", "数据导入", "备份恢复", "数据初始化"});
        group("采购业务", {"采购订单", "采购入库", "采购退货", "采购调价", "期初新增"});
        group("销售业务", {"零售出库", "零售退回", "钱箱款出入", "零售日统计", "收银日汇总", "收银员收银汇总",
                           "销售出库", "销售退回", "销售订单", "销售出库日统计"});
        group("仓储业务", {"库存查询", "库存分布", "库存分类查询", "盘点盈亏", "库存报溢", "移库调拨",
                           "其它方式入库", "其它方式出库"});
        group("统计查询", {"进销存汇总", "单据目录", "单据明细", "商品跟踪", "价格查询", "会员跟踪",
                           "采购进货排行", "采购进货明细", "采购调价汇总", "采购调价明细", "供应商采购汇总",
                           "经办人采购汇总", "零售汇总排行", "零售分类汇总", "零售出库明细", "促销员零售汇总",
                           "收银员零售汇总", "会员消费汇总", "会员消费明细", "销售出库排行", "销售分类汇总",
                           "销售出库明细", "客户销售汇总", "经办人销售出库汇总", "库存盘点汇总", "库存报溢汇总",
                           "移库调拨汇总", "其它方式入库汇总", "其它方式出库汇总", "库存盘点明细", "库存报溢明细",
                           "移库调拨明细", "其它方式入库明细", "其它方式出库明细"});
        group("财务管理", {"账户管理", "应付结算", "应收结算", "银行存取", "对外借入", "对外借出", "其它收入",
                           "其它支出", "收支一览表", "客户结算汇总", "客户结算明细", "应付汇总", "应收汇总",
                           "应付明细", "应收明细"});
        group("其它权限", {"价格维护", "钱箱出入款历史"});
        group("窗体编辑", {"[库存分布]"});
        return t;
    }();
    return tree;
}

bool HasRight(Db& db, int userid, const QString& right)
{
    // A Session userid of 0 means nobody has logged in; such ids return false without a query.
    if (userid <= 0)
        return false;
    // The qxmc text must match exactly; limit 1 makes duplicate rows count as a single grant.
    Query q(db, QStringLiteral("select 1 from t_user_qx where userid=:a and qxmc=:b limit 1"));
    q.bind(QStringLiteral(":a"), userid).bind(QStringLiteral(":b"), right).exec();
    return q.next();
}

QString RefusalText(const QString& right, RefusalWording wording)
{
    // Wording A ends in 系统管理 and B in 系统管理员; e.g. 商品信息 with A reads 您没有[商品信息]权限，请联系系统管理赋予权限.
    return QStringLiteral("您没有[") + right +
           (wording == RefusalWording::A ? QStringLiteral("]权限，请联系系统管理赋予权限")
                                         : QStringLiteral("]权限，请联系系统管理员赋予权限"));
}

EntryCheck CheckRight(Db& db, int userid, const QString& right, RefusalWording wording)
{
    if (HasRight(db, userid, right))
        return EntryCheck::allow();
    return EntryCheck::refuse(RefusalText(right, wording));
}

void SaveRights(Db& db, int userid, const QStringList& names)
{
    Transaction t(db);
    db.exec(QStringLiteral("delete from t_user_qx where userid=:a"), {{QStringLiteral(":a"), userid}});
    // Names are written in the given order, duplicates included; an empty list leaves the user
    // with no rights rows.
    for (const QString& n : names)
        db.exec(QStringLiteral("insert into t_user_qx(userid,qxmc) values(:a,:b)"),
                {{QStringLiteral(":a"), userid}, {QStringLiteral(":b"), n}});
    t.commit();
}

QStringList LoadRights(Db& db, int userid)
{
    QStringList names;
    // Ordered by row ID, and each name is trimmed before it is returned.
    Query q(db, QStringLiteral("select qxmc from t_user_qx where userid=:a order by ID"));
    q.bind(QStringLiteral(":a"), userid).exec();
    while (q.next())
        names << q.value(0).toString().trimmed();
    return names;
}

QVector<RightsUser> RightsEditorUsers(Db& db)
{
    QVector<RightsUser> users;
    // The hidden account is excluded by its name, not by its id.
    Query q(db, QStringLiteral("select userid, name from t_user_info where name<>'sys' order by userid"));
    q.exec();
    while (q.next())
        users.push_back({q.toInt(QStringLiteral("userid")), q.str(QStringLiteral("name"))});
    return users;
}

}  // namespace syt
