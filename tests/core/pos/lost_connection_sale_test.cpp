// A sale whose server connection is lost while it posts: refused in words, nothing of it in
// the books, the cart as it was; the next settlement posts it once. A file sells at once.
#include "core/data/failurelog.h"
#include "support/failing_writes.h"
#include "till_fixture.h"

using namespace syt;
using namespace syt::pos;
using namespace syt::test;

class LostConnectionSaleTest : public TillTest {};

TEST_F(LostConnectionSaleTest, ASaleCutWhilePostingLeavesTheCartAndPostsOnceNext)
{
    const int tile = goods(QStringLiteral("抛光砖"), 12.5);
    stock(tile, QStringLiteral("一号仓"), 10, 8);
    add(tile, QStringLiteral("一号仓"), 2, 12.5);
    // The connection goes as the sale writes its first line.
    CutConnectionAt(db(), QStringLiteral("cut_sale"), QStringLiteral("insert"), QStringLiteral("t_bill_detail"));
    const auto sales = [this] { return count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库'")); };
    bool sold = false;
    try {
        sold = settle().bseqid > 0;
        EXPECT_FALSE(shop->onServer()) << "sold through a lost connection";
    } catch (const DbLost& e) {
        EXPECT_EQ(FailureReason(e), QStringLiteral("与数据库服务器的连接已断开，本次操作没有保存任何内容，连接恢复后请再做一次"));
        EXPECT_EQ(sales(), 0);
        EXPECT_EQ(CartLineCount(db()), 1);
        EXPECT_EQ(StoreRow(db(), QStringLiteral("一号仓"), tile).total, 10);
    }
    if (!sold) {
        EXPECT_GT(settle().bseqid, 0);
    }
    EXPECT_EQ(sales(), 1);
    EXPECT_EQ(CartLineCount(db()), 0);
    EXPECT_EQ(StoreRow(db(), QStringLiteral("一号仓"), tile).total, 8);
    EXPECT_TRUE(BooksBalance(db()));
}
