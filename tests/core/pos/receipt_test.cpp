// The text receipt: the layout's pieces and switches as a table, and a posted sale's
// receipt in both outputs against hand-laid GBK files, byte for byte.
#include "core/data/apppaths.h"
#include "core/data/inifile.h"
#include "core/pos/possettings.h"
#include "core/pos/receipt.h"
#include "core/util/gbk.h"
#include "till_fixture.h"

#include <QFile>

using namespace syt;
using namespace syt::pos;
using namespace syt::test;

namespace {

QByteArray Gbk(const char* utf8)
{
    return ToGbk(QString::fromUtf8(utf8));
}

ReceiptBody Body()
{
    ReceiptBody b;
    b.dateLine = QStringLiteral("日期:25-03-02 10:15:30");
    b.items = {{QStringLiteral("抛光砖"), 2, 11.25, 22.5}};
    b.operatorCaption = QStringLiteral("操作员:张三");
    b.bseqid = 17;
    return b;
}

}  // namespace

TEST(ReceiptLayoutTest, PiecesCountGbkBytes)
{
    struct Piece {
        QByteArray got, want;
    };
    const Piece pieces[] = {
        // A title of 8 bytes gets 12 blanks in 32; one of 40 bytes none.
        {ReceiptCentred(QStringLiteral("欢迎光临"), 32), QByteArray(12, ' ') + Gbk("欢迎光临")},
        {ReceiptCentred(QString(40, u'x'), 32), QByteArray(40, 'x')},
        {ReceiptCentred(QString(), 32), QByteArray(16, ' ')},
        {ReceiptCentred(QString(), 30), QByteArray(15, ' ')},
        // Names: 10 bytes padded; an odd length over 14 cut to 13 bytes and a blank, an even
        // one to 14; a cut inside a Chinese character leaves the character out.
        {ReceiptName(QStringLiteral("木纹抛光砖")), Gbk("木纹抛光砖") + "    "},
        {ReceiptName(QStringLiteral("ABCDEFGHIJKLMNOPQ")), "ABCDEFGHIJKLM "},
        {ReceiptName(QStringLiteral("ABCDEFGHIJKLMNOPQR")), "ABCDEFGHIJKLMN"},
        {ReceiptName(QStringLiteral("金刚石抛光砖800")), Gbk("金刚石抛光砖8") + " "},
        {ReceiptName(QStringLiteral("A木纹大理石抛光砖")), Gbk("A木纹大理石抛") + " "},
        {ReceiptName(QStringLiteral("木纹大理石抛光砖")), Gbk("木纹大理石抛光")},
        {ReceiptName(QStringLiteral("木纹大理石抛光砖X")), Gbk("木纹大理石抛") + "  "},
        {ReceiptName(QStringLiteral("A木纹大理石抛光砖X")), Gbk("A木纹大理石抛") + " "},
        // A field is padded on the left; a longer text is written whole.
        {ReceiptField(QStringLiteral("2"), 2), " 2"},
        {ReceiptField(QStringLiteral("120"), 2), "120"},
        {ReceiptField(QStringLiteral("王芳"), 8), "    " + Gbk("王芳")},
        {ReceiptField(QStringLiteral("谢谢惠顾欢迎下次光临"), 16), Gbk("谢谢惠顾欢迎下次光临")},
        {MemberLine(QStringLiteral("王芳"), QStringLiteral("112")), Gbk("会员:    王芳:积分:    112")},
        {ReceiptPair(QStringLiteral("合计:"), QStringLiteral("12.50"), 8, QStringLiteral("应收:"), QStringLiteral("11.63"), 7),
         Gbk("合计:   12.50:应收:  11.63")},
    };
    for (const Piece& p : pieces)
        EXPECT_EQ(p.got, p.want) << FromGbk(p.want).toStdString();
}

TEST(ReceiptLayoutTest, SettingsSwitchTheirLines)
{
    struct Case {
        const char* name;
        ReceiptSettings s;
        std::vector<QByteArray> present;
        std::vector<QByteArray> absent;
        int blankTail;
    };
    ReceiptSettings numbered;
    numbered.printNumber = true;
    ReceiptSettings unnumbered;
    ReceiptSettings fed;
    fed.feed = QStringLiteral("5");
    ReceiptSettings headed;
    headed.header1 = QStringLiteral("欢迎光临");
    headed.footers = {QStringLiteral("谢谢惠顾"), QString(), QStringLiteral("12345678901234567890")};
    const Case cases[] = {
        {"number", numbered, {Gbk("操作员:张三 单号:17")}, {}, 2},
        {"no number", unnumbered, {Gbk("操作员:张三 单号:   ")}, {Gbk("单号:17")}, 2},
        {"feed 5", fed, {}, {}, 5},
        {"header and footers", headed, {QByteArray(12, ' ') + Gbk("欢迎光临"), QByteArray(8, ' ') + Gbk("谢谢惠顾"),
                                        "12345678901234567890"}, {}, 2},
    };
    for (const Case& c : cases) {
        const QList<QByteArray> lines = LayoutReceipt(c.s, ReceiptOutput::Port, Body());
        for (const QByteArray& p : c.present)
            EXPECT_TRUE(lines.contains(p)) << c.name << ": " << FromGbk(p).toStdString();
        for (const QByteArray& a : c.absent)
            for (const QByteArray& l : lines)
                EXPECT_FALSE(l.contains(a)) << c.name;
        int tail = 0;
        for (int i = int(lines.size()) - 1; i >= 0 && lines[i] == " "; --i)
            ++tail;
        EXPECT_EQ(tail, c.blankTail) << c.name;
    }
    // Without a header the firm name's line comes first; the item line is 28 bytes.
    const QList<QByteArray> plain = LayoutReceipt(unnumbered, ReceiptOutput::Printer, Body());
    EXPECT_EQ(plain[0], QByteArray(15, ' '));
    EXPECT_EQ(plain[6], Gbk("抛光砖") + QByteArray(8, ' ') + " 2 11.25  22.5");
}

// A value that fills its field or runs past it keeps a blank from its neighbour: tiles often
// cost more than 100, and "1128.00" would read as a price of 1128.
TEST(ReceiptLayoutTest, WideValuesKeepABlankFromTheirNeighbour)
{
    struct Case {
        ReceiptItem item;
        QByteArray line;
    };
    const Case cases[] = {
        // As the columns lay them out where every value leaves a blank of its own.
        {{QStringLiteral("抛光砖"), 2, 11.25, 22.5}, Gbk("抛光砖") + "        " + " 2" + " 11.25" + "  22.5"},
        {{QStringLiteral("抛光砖"), 1, 128, 128}, Gbk("抛光砖") + "        " + " 1" + " 128.00" + " 128.0"},
        {{QStringLiteral("抛光砖"), 12, 1280, 15360}, Gbk("抛光砖") + "        " + "12" + " 1280.00" + " 15360.0"},
        // A name of 14 bytes and a quantity of 2 digits.
        {{QStringLiteral("木纹大理石抛光砖"), 12, 11.25, 135}, Gbk("木纹大理石抛光") + " 12" + " 11.25" + " 135.0"},
        // A return's negative figures.
        {{QStringLiteral("仿古砖"), -1, 100, -100}, Gbk("仿古砖") + "        " + "-1" + " 100.00" + " -100.0"},
    };
    ReceiptSettings s;
    for (const Case& c : cases) {
        ReceiptBody b = Body();
        b.items = {c.item};
        const QList<QByteArray> lines = LayoutReceipt(s, ReceiptOutput::Port, b);
        ASSERT_GT(lines.size(), 6);
        EXPECT_EQ(lines[6], c.line) << FromGbk(c.line).toStdString() << " got " << FromGbk(lines[6]).toStdString();
    }
}

// A goods name may hold what a printer takes for commands: a line break typed into a workbook
// cell (it split the item line and moved its figures under the wrong columns), an ESC @ (it
// reset the printer mid-receipt). Every line is printable text within the printer's 32
// columns; figures too wide to follow the name go under it.
TEST(ReceiptLayoutTest, ItemLinesArePrintableAndWithinTheLine)
{
    struct Case {
        ReceiptItem item;
        QList<QByteArray> lines;  // the item's lines
    };
    const Case cases[] = {
        {{QStringLiteral("抛光砖\r\n800x800"), 2, 11.25, 22.5}, {Gbk("抛光砖 800x800") + " 2" + " 11.25" + "  22.5"}},
        {{QStringLiteral("\x1b@仿古砖\x1d"), 1, 128, 128}, {" @" + Gbk("仿古砖") + "      " + " 1" + " 128.00" + " 128.0"}},
        {{QStringLiteral("木纹\u2028砖\u200b\t"), 1, 35, 35}, {Gbk("木纹 砖") + "       " + " 1" + " 35.00" + "  35.0"}},
        // A name that fills its column with a line break in its cut.
        {{QStringLiteral("大理石\n\n瓷砖抛光面"), 1, 35, 35}, {Gbk("大理石 瓷砖抛") + " " + " 1" + " 35.00" + "  35.0"}},
        {{QStringLiteral("抛光砖"), 100, 1280, 128000},
         {Gbk("抛光砖") + QByteArray(8, ' '), QByteArray(12, ' ') + "100 1280.00 128000.0"}},
    };
    ReceiptSettings s;
    for (const Case& c : cases) {
        ReceiptBody b = Body();
        b.items = {c.item};
        const QList<QByteArray> lines = LayoutReceipt(s, ReceiptOutput::Port, b);
        EXPECT_EQ(lines.mid(6, c.lines.size()), c.lines) << FromGbk(c.lines[0]).toStdString();
        EXPECT_EQ(lines[6 + c.lines.size()], QByteArray(29, '-'));
        for (const QByteArray& l : lines) {
            EXPECT_LE(l.size(), 32) << FromGbk(l).toStdString();
            for (const char ch : l)
                EXPECT_TRUE(quint8(ch) >= 0x20 && quint8(ch) != 0x7F) << FromGbk(l).toStdString();
        }
    }
}

class SaleReceiptTest : public TillTest {};

TEST_F(SaleReceiptTest, APostedSaleMatchesTheHandLaidReceipts)
{
    settings(QStringLiteral("TAITOUONE='欢迎光临', TAITOUTWO='石材瓷砖专卖', ZHERANG=1, BSEQID=1, ZOUZHI='3', "
                            "YEWEIONE='谢谢惠顾', YEWEITWO='请保留小票', YEWEITHREE='', YEWEIFOUR='电话:0757-12345678', "
                            "BINGKOU=1, USBKOU=1"));
    IniFile config = Config();
    WriteFirmName(config, QStringLiteral("佛山石韵陶瓷"));
    const int a = goods(QStringLiteral("抛光砖"), 12.5);
    const int b = goods(QStringLiteral("釉面砖"), 35);
    db().exec(QStringLiteral("update t_goods_info set dpjfqy=1, dpjf=1 where goodsid in (:a, :b)")
                  .replace(QStringLiteral(":a"), QString::number(a))
                  .replace(QStringLiteral(":b"), QString::number(b)));
    settings(QStringLiteral("ZHENGDAN=1, ZHENGDANJIFEN=1, ZHENGDANBEISHU=1"));
    stock(a, QStringLiteral("一号仓"), 10, 8);
    stock(b, QStringLiteral("一号仓"), 10, 20);
    level(QStringLiteral("金卡"), 95, false);
    member(QStringLiteral("VIP001"), QStringLiteral("王芳"), QStringLiteral("金卡"), 58);
    add(a, QStringLiteral("一号仓"), 2, 12.5);
    add(b, QStringLiteral("一号仓"), 1, 35);
    const PostedRetailSale p = settle(QStringLiteral("VIP001"), 90, 0, 0, 100.0);
    ASSERT_EQ(p.bseqid, 3);
    EXPECT_EQ(p.points, 54.0);  // 58 + 54 = 112 on the receipt

    const std::optional<ReceiptSettings> s = LoadReceiptSettings(db());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->outputs(), (QVector<ReceiptOutput>{ReceiptOutput::Port, ReceiptOutput::Printer}));
    SaleReceiptFigures f;
    f.total = QStringLiteral("60.00");
    f.due = QStringLiteral("54");
    f.discount = QStringLiteral("90");
    f.cash = QStringLiteral("100");
    f.change = QStringLiteral("46.00");
    f.member = QStringLiteral("王芳");
    f.card = QStringLiteral("VIP001");
    f.operatorCaption = QStringLiteral("操作员:系统管理员");
    f.printed = p.czrq;
    f.bseqid = p.bseqid;
    for (const auto& [output, fixture] : {std::pair{ReceiptOutput::Port, "receipt_sale_port.txt"},
                                          std::pair{ReceiptOutput::Printer, "receipt_sale_printer.txt"}}) {
        WriteReceiptFile(AppPaths::outputTxt(), LayoutReceipt(*s, output, SaleReceipt(db(), *s, output, f)));
        EXPECT_EQ(FileBytes(AppPaths::outputTxt()), FileBytes(QStringLiteral(SYT_SOURCE_DIR "/tests/fixtures/pos/") + fixture))
            << fixture;
    }

    // No member line for a sale without a member, nor for a member name whose card is gone.
    for (const char* card : {"", "GONE"}) {
        f.card = QString::fromUtf8(card);
        f.member = *card ? QStringLiteral("王芳") : QString();
        for (const QByteArray& l : LayoutReceipt(*s, ReceiptOutput::Port, SaleReceipt(db(), *s, ReceiptOutput::Port, f)))
            EXPECT_FALSE(l.startsWith(Gbk("会员:"))) << card;
    }
    // Without the allowance switch the discount line is alone.
    settings(QStringLiteral("ZHERANG=0"));
    const QList<QByteArray> lines = LayoutReceipt(*LoadReceiptSettings(db()), ReceiptOutput::Port,
                                                  SaleReceipt(db(), *LoadReceiptSettings(db()), ReceiptOutput::Port, f));
    EXPECT_TRUE(lines.contains(Gbk("打折:      90")));

    // A second till, whose folder's config.ini never saw 基础设置, prints the shop's name;
    // a folder's own name comes first.
    config.DeleteKey(QStringLiteral("DATAZORN"), QStringLiteral("DANWEIMINGCHENG"));
    config.DeleteKey(QStringLiteral("DATAZORN"), QStringLiteral("POSBIAOTI"));
    settings(QStringLiteral("DANWEIMINGCHEN='石韵建材总店'"));
    EXPECT_EQ(SaleReceipt(db(), *s, ReceiptOutput::Port, f).firm, QStringLiteral("石韵建材总店"));
    WriteFirmName(config, QStringLiteral("佛山石韵陶瓷"));
    EXPECT_EQ(SaleReceipt(db(), *s, ReceiptOutput::Port, f).firm, QStringLiteral("佛山石韵陶瓷"));
    // No settings row: no receipt.
    db().exec(QStringLiteral("delete from t_jbsz"));
    EXPECT_FALSE(LoadReceiptSettings(db()));
}
