// The stock status screen (Tt_stock): its remembered settings, the lists it shows (all,
// class, search, alarms) with the alarm highlight, the guarded delete and the screens it
// opens from the current row after their right checks.
#include "core/data/inifile.h"
#include "core/shell/session.h"
#include "support/fixtures.h"
#include "support/trading.h"
#include "support/widgets.h"
#include "ui/kit/codetree.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/screens.h"
#include "ui/kit/waitwindow.h"
#include "ui/stock/f_stock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

using namespace syt;
using namespace syt::test;
using namespace syt::ui;

namespace {

class StockStatusScreenTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        Session::current().userid = 1;
        db().exec(QStringLiteral("insert into t_goods_class(class,parentname,IsBase) values('瓷砖','全部',0)"));
        db().exec(QStringLiteral("insert into t_goods_class(class,parentname,IsBase) values('抛光砖','瓷砖',0)"));
        // goods, class, stock, lower limit, upper limit
        const struct {
            const char* name;
            const char* cls;
            double total, kcxx, kcsx;
        } goods[] = {{"抛光砖800", "抛光砖", 5, 10, 100}, {"仿古砖", "瓷砖", 50, 10, 40}, {"马桶", "全部", 0, 0, 0}};
        for (const auto& g : goods) {
            const int id = AddGoods(db(), QString::fromUtf8(g.name));
            db().exec(QStringLiteral("update t_goods_info set class=:c, kcxx=:x, kcsx=:s, pym='p' || goodsid where goodsid=:g"),
                      {{QStringLiteral(":c"), QString::fromUtf8(g.cls)}, {QStringLiteral(":x"), g.kcxx},
                       {QStringLiteral(":s"), g.kcsx}, {QStringLiteral(":g"), id}});
            db().exec(QStringLiteral("insert into t_stock(goodsid,total,amount,price) values(:g,:t,:t*10,10)"),
                      {{QStringLiteral(":g"), id}, {QStringLiteral(":t"), g.total}});
        }
    }
    void TearDown() override
    {
        for (const char* s : {"Tt_goods_wh", "Tt_store_fb", "Tt_goods_price", "Tt_kcfb"})
            UnregisterScreen(QLatin1String(s));
        ShopTest::TearDown();
    }
    static QList<int> ids(const Grid* g)
    {
        QList<int> out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->rows()->value(r, QStringLiteral("goodsid")).toInt();
        return out;
    }
    // Registers a stand-in of a screen opened by class that records how it was opened.
    void stand(const char* cls, ScreenArgs* seen)
    {
        RegisterScreen(QLatin1String(cls), [seen](QWidget* p, const ScreenArgs& a) {
            *seen = a;
            return std::make_unique<QDialog>(p);
        });
    }
};

}  // namespace

TEST_F(StockStatusScreenTest, SettingsAreReadAndWrittenAsTheListRemembersThem)
{
    ASSERT_FALSE(QFile::exists(Config().path()));
    {
        Tt_stock f;
        f.show();
        // Without config.ini: the first field, written back; both switches off.
        EXPECT_EQ(text(f, "cbb2"), QStringLiteral("按[拼音码]"));
        EXPECT_EQ(Config().ReadString(QStringLiteral("CHAXUN"), QStringLiteral("STOCKCHAXUN")), QStringLiteral("按[拼音码]"));
        EXPECT_FALSE(child<QCheckBox>(f, "cxchckbx1")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(f, "cxchckbx2")->isChecked());
        EXPECT_EQ(f.grid()->rowCount(), 3);
        EXPECT_FALSE(f.classes()->panel()->isVisible());
        click(f, "btn11");
        EXPECT_TRUE(f.classes()->panel()->isVisible());
        child<QComboBox>(f, "cbb2")->setCurrentText(QStringLiteral("按[代号]"));
        child<QCheckBox>(f, "cxchckbx2")->click();
    }
    EXPECT_EQ(Config().ReadString(QStringLiteral("CHAXUN"), QStringLiteral("STOCKCHAXUN")), QStringLiteral("按[代号]"));
    EXPECT_TRUE(Config().ReadBool(QStringLiteral("BAOJING"), QStringLiteral("SHANGXIAN"), false));
    Tt_stock f;
    f.show();
    EXPECT_EQ(text(f, "cbb2"), QStringLiteral("按[代号]"));
    EXPECT_TRUE(child<QCheckBox>(f, "cxchckbx1")->isChecked());  // default true once the file exists
    EXPECT_TRUE(child<QCheckBox>(f, "cxchckbx2")->isChecked());
    // By 代号 the code box takes digits only.
    QLineEdit* code = child<QLineEdit>(f, "cxtxtdt1");
    QTest::keyClicks(code, QStringLiteral("2a"));
    EXPECT_EQ(code->text(), QStringLiteral("2"));
}

TEST_F(StockStatusScreenTest, ListsByClassSearchAndAlarmWithTheHighlight)
{
    Tt_stock f;
    f.show();
    EXPECT_EQ(ids(f.grid()), (QList<int>{1, 2, 3}));
    EXPECT_EQ(f.grid()->footerText(1), QStringLiteral("55.00"));
    // Rows at or below their own lower limit are highlighted: 1 (5 <= 10) and 3 (0 <= 0).
    const auto lit = [&](int row) {
        return f.grid()->rows()->data(f.grid()->rows()->index(row, 2), Qt::BackgroundRole) ==
               QVariant(Tt_stock::highlightBackground());
    };
    EXPECT_TRUE(lit(0));
    EXPECT_FALSE(lit(1));
    EXPECT_TRUE(lit(2));
    EXPECT_EQ(f.grid()->rows()->data(f.grid()->rows()->index(0, 2), Qt::ForegroundRole), QVariant(QColor(128, 0, 0)));

    ASSERT_TRUE(f.classes()->selectNode(QStringLiteral("瓷砖")));
    EXPECT_EQ(ids(f.grid()), (QList<int>{1, 2}));
    EXPECT_EQ(f.classes()->nameBox()->text(), QStringLiteral("瓷砖"));

    // The search is on the whole list, whatever class was clicked.
    setText(f, "cxtxtdt1", QStringLiteral("p3"));
    QTest::keyClick(child<QLineEdit>(f, "cxtxtdt1"), Qt::Key_Return);
    EXPECT_EQ(ids(f.grid()), (QList<int>{3}));
    child<QRadioButton>(f, "rb2")->setChecked(true);
    setText(f, "cxtxtdt1", QStringLiteral("p"));
    click(f, "btn8");
    EXPECT_TRUE(ids(f.grid()).isEmpty());

    // Alarms, with the 0-limit switches as the user sets them.
    child<QCheckBox>(f, "cxchckbx1")->setChecked(true);
    click(f, "btn2");
    EXPECT_EQ(ids(f.grid()), (QList<int>{1}));
    EXPECT_EQ(TFrmWait::history().last(), QStringLiteral("正在查询数据！请稍候..."));
    child<QCheckBox>(f, "cxchckbx1")->setChecked(false);
    click(f, "btn2");
    EXPECT_EQ(ids(f.grid()), (QList<int>{1, 3}));
    click(f, "btn4");
    EXPECT_EQ(ids(f.grid()), (QList<int>{2}));  // 50 > 40; a limit of 0 with stock 0 is no alarm
    // Lowering a limit: the goods joins the lower alarm.
    db().exec(QStringLiteral("update t_goods_info set kcxx=60 where goodsid=2"));
    click(f, "btn2");
    EXPECT_EQ(ids(f.grid()), (QList<int>{1, 2, 3}));
}

TEST_F(StockStatusScreenTest, DeletesOnlyAnEmptyRecordWithoutWarehouseRows)
{
    Tt_stock f;
    f.show();
    MsgCapture msgs({QMessageBox::No, QMessageBox::Yes});
    f.grid()->setCurrentRowIndex(0);  // stock 5: nothing happens
    click(f, "btn3");
    EXPECT_EQ(msgs.count(), 0);
    AddWarehouse(db(), QStringLiteral("一号仓"));
    db().exec(QStringLiteral("insert into t_store(store,goodsid,total) values('一号仓',3,0)"));
    f.grid()->setCurrentRowIndex(2);
    click(f, "btn3");
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.last().text, QStringLiteral("请首先删除[库存分布]中同一商品记录"));
    db().exec(QStringLiteral("delete from t_store"));
    click(f, "btn3");  // answered No
    click(f, "btn3");  // answered Yes
    ASSERT_EQ(msgs.count(), 3);
    EXPECT_EQ(msgs.last().caption, QStringLiteral("温馨提示"));
    EXPECT_EQ(msgs.last().text, QStringLiteral("确定删除该条库存记录吗？\n\n删除成功后请查询刷新[库存查询]"));
    EXPECT_FALSE(db().scalar(QStringLiteral("select 1 from t_stock where goodsid=3")).isValid());
    EXPECT_EQ(f.grid()->rowCount(), 3);  // not refreshed until the next query
}

TEST_F(StockStatusScreenTest, OpensTheScreensOfTheCurrentRowAfterTheirRights)
{
    ScreenArgs goodsEditor, stores, prices, tracking;
    stand("Tt_goods_wh", &goodsEditor);
    stand("Tt_store_fb", &stores);
    stand("Tt_goods_price", &prices);
    OpenCapture cap([](QDialog&) { return int(QDialog::Rejected); });
    Tt_stock f;
    f.show();
    // Goods tracking comes with the stock reports: disabled until its screen is there.
    EXPECT_FALSE(child<QPushButton>(f, "btn1")->isEnabled());
    f.grid()->setCurrentRowIndex(1);
    click(f, "btn5");
    click(f, "btn6");
    click(f, "btn7");
    EXPECT_EQ(cap.opened(), (QStringList{QStringLiteral("QDialog"), QStringLiteral("QDialog"), QStringLiteral("QDialog")}));
    EXPECT_EQ(goodsEditor.mode, 4);
    EXPECT_EQ(stores.mode, 1);
    EXPECT_EQ(stores.key.toInt(), 2);
    EXPECT_EQ(prices.mode, 2);
    EXPECT_EQ(prices.key.toInt(), 2);
    EXPECT_EQ(prices.values.value(QStringLiteral("description")).toString(), QStringLiteral("仿古砖"));

    stand("Tt_kcfb", &tracking);
    Tt_stock g;
    g.show();
    EXPECT_TRUE(child<QPushButton>(g, "btn1")->isEnabled());
    g.grid()->setCurrentRowIndex(2);
    click(g, "btn1");
    EXPECT_EQ(tracking.mode, 1);
    EXPECT_EQ(tracking.key.toInt(), 3);

    // A clerk without the rights is refused each screen, 库存新增 included.
    Session::current().userid = AddEmployee(db(), QStringLiteral("李四"));
    MsgCapture msgs;
    for (const char* b : {"btn5", "btn6", "btn7", "btn1"})
        click(g, b);
    EXPECT_EQ(msgs.texts(), (QStringList{QStringLiteral("您没有[期初新增]权限，请联系系统管理赋予权限"),
                                         QStringLiteral("您没有[库存分布]权限，请联系系统管理赋予权限"),
                                         QStringLiteral("您没有[价格维护]权限，请联系系统管理员赋予权限"),
                                         QStringLiteral("您没有[商品跟踪]权限，请联系系统管理赋予权限")}));
    EXPECT_EQ(cap.opened().size(), 4);
}
