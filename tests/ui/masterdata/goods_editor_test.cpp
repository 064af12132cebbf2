/*
 * Exercises the goods editor dialog Tt_goods_wh in new, modify and copy modes against a test shop,
 * checking what reaches t_goods_info and the price tables, which boxes survive between entries,
 * how refusals are shown, how pick boxes open the category picker, and how photos from files and a
 * camera are stored. The fixture seeds one goods class and one brand, and fillTile types a
 * complete valid entry. Hooks stand in for the message answers, the dialog opener, the file dialog
 * and the camera factory, so no test waits on a user. FakeCamera returns whatever image a test
 * puts in its shared static field while it is open.
 */
#include "core/data/apppaths.h"
#include "core/masterdata/goods.h"
#include "core/masterdata/pricestrategy.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"
#include "support/widgets.h"
#include "ui/kit/codetree.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/masterdata/camera.h"
#include "ui/masterdata/f_flwh.h"
#include "ui/masterdata/f_goods_wh.h"
#include "ui/masterdata/photo.h"

#include <QBuffer>
#include <QCameraDevice>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;
using namespace syt::ui;

namespace {

// A camera that shows the frames a test gives it.
class FakeCamera : public Camera {
public:
    // Opening records the device index and succeeds for any index.
    bool open(int device) override
    {
        m_device = device;
        m_open = true;
        return true;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    int device() const override { return m_device; }
    // A closed camera yields a null image, so a shot taken before opening gets no frame.
    QImage frame() const override { return m_open ? current : QImage(); }
    QStringList devices() const override { return {QStringLiteral("测试摄像头")}; }
    QStringList formats() const override { return {QStringLiteral("640x480"), QStringLiteral("320x240")}; }
    int format() const override { return m_format; }
    void setFormat(int i) override { m_format = i; }

    // Shared by every FakeCamera, so a test sets it before each shot even though the factory
    // builds a fresh camera.
    static inline QImage current;

private:
    bool m_open = false;
    int m_device = -1;
    int m_format = -1;
};

// Fills the image with c and paints the top-left quarter white; at the default 64x48 that is a
// 32x24 white block.
QImage picture(QColor c, int w = 64, int h = 48)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, Qt::white);
    return img;
}

// Mean colour distance of two pictures of one size (JPEG is lossy).
double distance(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1e9;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
        }
    return sum / (a.width() * a.height());
}

class GoodsEditorTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        // Seeds the class 抛光砖 and the brand 东鹏 under 全部 for the entries below.
        db().exec(QStringLiteral("insert into t_goods_class(class,parentname,IsBase) values('抛光砖','全部',0)"));
        db().exec(QStringLiteral("insert into t_pp(pp,parentname,IsBase) values('东鹏','全部',0)"));
    }
    // Sets the edit text directly, because typed keys are refused in the pick boxes.
    static void type(Tt_goods_wh& f, const char* combo, const QString& t)
    {
        child<QComboBox>(f, combo)->setEditText(t);
    }
    // Base unit 箱 and conversion unit 片 differ, with 4 per conversion; retail price 35 and member
    // price 32.5.
    static void fillTile(Tt_goods_wh& f)
    {
        type(f, "cbb5", QStringLiteral("东鹏抛光砖"));
        type(f, "cbb2", QStringLiteral("抛光砖"));
        type(f, "cbb1", QStringLiteral("800x800"));
        type(f, "cbb6", QStringLiteral("箱"));
        type(f, "cbb7", QStringLiteral("片"));
        setText(f, "cxclcdt8", QStringLiteral("4"));
        setText(f, "cxtxtdt2", QStringLiteral("佛山"));
        setText(f, "cxtxtdt6", QStringLiteral("690001"));
        setText(f, "cxtxtdt7", QStringLiteral("A1"));
        setText(f, "cxtxtdt3", QStringLiteral("样品"));
        setText(f, "cxclcdt1", QStringLiteral("35"));
        setText(f, "cxclcdt2", QStringLiteral("32.5"));
        setText(f, "cxclcdt6", QStringLiteral("20"));
        setText(f, "cxclcdt7", QStringLiteral("30"));
    }
    // The column name is pasted into the SQL text and the goodsid is bound.
    QVariant col(int goodsid, const char* column)
    {
        return db().scalar(QStringLiteral("select %1 from t_goods_info where goodsid=:a").arg(QLatin1String(column)),
                           {{QStringLiteral(":a"), goodsid}});
    }
    // Writes the bytes into the shop's directory and returns the path for the file dialog hook.
    QString writeFile(const QString& name, const QByteArray& data)
    {
        const QString path = shop->file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }
};

}  // namespace

TEST_F(GoodsEditorTest, NewGoodsOneAfterTheOtherWithTheMessageAfterTheCommit)
{
    bool committedWhenAnnounced = false;
    // At the moment the success message shows, this checks that the transaction has ended and the
    // new row is visible, so the message comes after the commit.
    ScopedHook answer(&SetMsgAnswerer, MsgAnswerer([&](const MsgBox& b) {
                          if (b.text == QStringLiteral("保存成功！"))
                              committedWhenAnnounced = !db().inTransaction()
                                                       && db().scalar(QStringLiteral("select count(*) from t_goods_info")).toInt() == 1;
                          return QMessageBox::Ok;
                      }));
    Tt_goods_wh f(GoodsEditMode::New);
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("新增"));
    EXPECT_FALSE(child<QLineEdit>(f, "cxtxtdt9")->isVisible());
    EXPECT_FALSE(child<QLineEdit>(f, "cxtxtdt10")->isVisible());
    // A new entry starts with cxchckbx4 ticked and 0 points.
    EXPECT_TRUE(child<QCheckBox>(f, "cxchckbx4")->isChecked());
    EXPECT_EQ(text(f, "cxtxtdt12"), QStringLiteral("0"));
    fillTile(f);
    child<QCheckBox>(f, "cxchckbx1")->setChecked(true);
    click(f, "btn1");
    EXPECT_TRUE(committedWhenAnnounced);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("新增商品"));
    // The first goods saved gets id 1.
    EXPECT_EQ(f.lastSaved(), 1);
    EXPECT_EQ(col(1, "company").toString(), QStringLiteral("东鹏抛光砖"));
    // The ticked checkbox is stored as spjr = 1, and the member price 32.5 lands in the price
    // table.
    EXPECT_EQ(col(1, "spjr").toInt(), 1);
    EXPECT_EQ(PriceOf(db(), 1, MemberPriceName()), 32.5);

    // Ready for the next goods: some boxes emptied, the others kept.
    for (const char* emptied : {"cbb5", "cbb2", "cbb7", "cxtxtdt2", "cxtxtdt3", "cxtxtdt6"})
        EXPECT_EQ(text(f, emptied), QString()) << emptied;
    for (const char* zero : {"cxclcdt6", "cxclcdt7", "cxclcdt8"})
        EXPECT_EQ(text(f, zero), QStringLiteral("0")) << zero;
    // Size, location and retail price are kept for the next goods, while the checkbox is cleared.
    EXPECT_EQ(text(f, "cbb1"), QStringLiteral("800x800"));
    EXPECT_EQ(text(f, "cxtxtdt7"), QStringLiteral("A1"));
    EXPECT_EQ(text(f, "cxclcdt1"), QStringLiteral("35"));
    EXPECT_FALSE(child<QCheckBox>(f, "cxchckbx1")->isChecked());
    EXPECT_TRUE(f.isVisible());
}

TEST_F(GoodsEditorTest, RefusalsShowTheFirstPageAndTheBox)
{
    MsgCapture msgs;
    Tt_goods_wh f(GoodsEditMode::New);
    f.show();
    auto* pages = child<QTabWidget>(f, "pgc1");
    fillTile(f);
    // A conversion unit equal to the base unit is refused, and the dialog jumps back to the first
    // page.
    type(f, "cbb7", QStringLiteral("箱"));
    pages->setCurrentIndex(1);
    click(f, "btn1");
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("换算单位不能和基本单位相同！")});
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("新增"));
    type(f, "cbb7", QString());
    // With the conversion quantity empty the save fails at a number check, and nothing is written.
    setText(f, "cxclcdt8", QString());
    msgs.clear();
    click(f, "btn1");
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("初始化新增失败！\n“换算数量”不是数字")});
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_goods_info")).toInt(), 0);
    EXPECT_EQ(text(f, "cbb5"), QStringLiteral("东鹏抛光砖"));  // the boxes stay as they were
}

TEST_F(GoodsEditorTest, PickBoxesTakeNoTypingAndEnterOpensThePicker)
{
    MsgCapture msgs;
    QVector<int> modes;
    // Records the mode of each opened picker, or 0 for other dialogs; for the brand picker it
    // selects 东鹏 and chooses it.
    OpenCapture cap([&](QDialog& d) {
        auto* flwh = qobject_cast<Tt_flwh*>(&d);
        modes << (flwh ? flwh->mode() : 0);
        d.show();
        if (flwh && flwh->mode() == int(CategoryEditorMode::GoodsBrand)) {
            flwh->editor()->selectNode(QStringLiteral("东鹏"));
            flwh->choose();
        }
        return d.result();
    });
    Tt_goods_wh f(GoodsEditMode::New);
    f.show();
    auto* brand = child<QComboBox>(f, "cbb5");
    brand->setFocus();
    // Typed letters are swallowed by the pick box, which stays empty.
    QTest::keyClicks(brand->lineEdit(), QStringLiteral("abc"));
    EXPECT_EQ(brand->currentText(), QString());
    // Return on the empty brand box opens the brand picker, and its choice fills the box.
    QTest::keyClick(brand->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(modes, QVector<int>{int(CategoryEditorMode::GoodsBrand)});
    EXPECT_EQ(brand->currentText(), QStringLiteral("东鹏"));
    // Filled, Enter moves on to the size box.
    QTest::keyClick(brand->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(modes.size(), 1);
    EXPECT_EQ(f.focusWidget(), child<QComboBox>(f, "cbb1"));
    // The class picker button.
    click(f, "btn8");
    EXPECT_EQ(modes.last(), int(CategoryEditorMode::GoodsClass));
    // Enter in the commission box goes to 保存.
    auto* commission = child<QLineEdit>(f, "cxclcdt3");
    commission->setFocus();
    QTest::keyClick(commission, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), child<QPushButton>(f, "btn1"));
    // Points take digits only.
    auto* points = child<QLineEdit>(f, "cxtxtdt12");
    points->clear();
    // Non-digits are dropped: "1a2" becomes "12".
    QTest::keyClicks(points, QStringLiteral("1a2"));
    EXPECT_EQ(points->text(), QStringLiteral("12"));
}

TEST_F(GoodsEditorTest, ModifyShowsTheGoodsAndAFailedLoadNeverSaves)
{
    // The goods is saved through the core with more decimals than the dialog shows.
    GoodsEntry e;
    e.company = QStringLiteral("冠珠瓷片");
    e.cls = QStringLiteral("抛光砖");
    e.hssl = QStringLiteral("2.5");
    e.kcsx = QStringLiteral("100.456");
    e.kcxx = e.ckjj = e.cksj = e.jjtc = QStringLiteral("0");
    e.retail = QStringLiteral("12.3456789");
    e.member = QStringLiteral("10");
    ASSERT_TRUE(SaveGoods(db(), GoodsEditMode::New, 0, e, QByteArray()).ok());
    // Without a member price row the box shows 0.00.
    db().exec(QStringLiteral("delete from t_goods_price where jgcl='会员价'"));

    MsgCapture msgs;
    {
        Tt_goods_wh f(GoodsEditMode::Modify, 1);
        f.show();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("修改"));
        EXPECT_EQ(text(f, "cxtxtdt9"), QStringLiteral("1"));
        EXPECT_TRUE(child<QLineEdit>(f, "cxtxtdt9")->isVisible());
        EXPECT_EQ(text(f, "cbb5"), QStringLiteral("冠珠瓷片"));
        EXPECT_EQ(text(f, "cxclcdt8"), QStringLiteral("2.5"));
        // Numbers are shown rounded to two decimals: 100.456 as 100.46 and 12.3456789 as 12.35.
        EXPECT_EQ(text(f, "cxclcdt4"), QStringLiteral("100.46"));
        EXPECT_EQ(text(f, "cxclcdt1"), QStringLiteral("12.35"));
        EXPECT_EQ(text(f, "cxclcdt2"), QStringLiteral("0.00"));
        setText(f, "cxclcdt2", QStringLiteral("9"));
        click(f, "btn1");
        EXPECT_EQ(msgs.texts().value(0), QStringLiteral("保存成功！"));
        EXPECT_EQ(f.windowTitle(), QStringLiteral("修改商品"));
        EXPECT_EQ(PriceOf(db(), 1, MemberPriceName()), 9.0);
        // Numbers shown at two decimals and left alone keep every decimal they had.
        EXPECT_DOUBLE_EQ(col(1, "kcsx").toDouble(), 100.456);
        EXPECT_DOUBLE_EQ(*PriceOf(db(), 1, RetailPriceName()), 12.345679);
        setText(f, "cxclcdt4", QStringLiteral("100.5"));
        click(f, "btn1");
        EXPECT_DOUBLE_EQ(col(1, "kcsx").toDouble(), 100.5);
    }
    msgs.clear();
    // No goods has id 7: one message, the save button disabled and loaded() false.
    Tt_goods_wh gone(GoodsEditMode::Modify, 7);
    gone.show();
    EXPECT_EQ(msgs.count(), 1);
    EXPECT_FALSE(child<QPushButton>(gone, "btn1")->isEnabled());
    EXPECT_FALSE(gone.loaded());
}

TEST_F(GoodsEditorTest, PhotoRoundTripsJpegAndBitmap)
{
    MsgCapture msgs;
    const QImage red = picture(Qt::red);
    // Encodes at quality 90 and also writes a BMP of the same picture, so both formats can be
    // loaded.
    const QByteArray jpegFile = EncodeJpeg(red, 90);
    QByteArray bmpFile;
    {
        QBuffer b(&bmpFile);
        b.open(QIODevice::WriteOnly);
        red.save(&b, "BMP");
    }
    const QString jpgPath = writeFile(QStringLiteral("tile.jpg"), jpegFile);
    const QString bmpPath = writeFile(QStringLiteral("tile.bmp"), bmpFile);
    const QString junkPath = writeFile(QStringLiteral("junk.jpg"), QByteArray("not a picture"));

    // The file dialog hook answers three requests in order: the JPEG, the junk file, then the
    // bitmap.
    FileDialogCapture files({jpgPath, junkPath, bmpPath});
    Tt_goods_wh f(GoodsEditMode::New);
    f.show();
    fillTile(f);
    click(f, "btn12");
    // A JPEG file is kept byte for byte, not decoded and encoded again.
    EXPECT_EQ(f.photo().jpeg, jpegFile);
    click(f, "btn1");  // the JPEG file's own bytes are stored
    EXPECT_EQ(col(1, "jpg").toByteArray(), jpegFile);
    EXPECT_EQ(col(1, "jpgbs").toString(), QStringLiteral("0"));

    msgs.clear();
    // The junk file is reported and leaves the JPEG already loaded.
    click(f, "btn12");  // no picture: reported, the box keeps the picture it held
    EXPECT_EQ(msgs.count(), 1);
    EXPECT_EQ(f.photo().jpeg, jpegFile);

    // A bitmap has no JPEG bytes of its own until it is saved and encoded.
    click(f, "btn12");  // a bitmap is stored as JPEG under the flag "0"
    EXPECT_TRUE(f.photo().jpeg.isEmpty());
    fillTile(f);
    click(f, "btn1");
    const QByteArray stored = col(2, "jpg").toByteArray();
    EXPECT_EQ(col(2, "jpgbs").toString(), QStringLiteral("0"));
    // Encoding is lossy, so the stored picture is compared by mean colour distance under 12.
    EXPECT_LT(distance(DecodeJpeg(stored), red.convertToFormat(QImage::Format_RGB888)), 12.0);
    EXPECT_EQ(files.requests().value(0).filter, QStringLiteral("JPEG Image File (*.jpg)|*.jpg"));

    // A record flagged as a bitmap shows its picture; saved again it becomes JPEG.
    db().exec(QStringLiteral("update t_goods_info set jpg=:a, jpgbs='1' where goodsid=1"), {{QStringLiteral(":a"), bmpFile}});
    Tt_goods_wh m(GoodsEditMode::Modify, 1);
    m.show();
    ASSERT_FALSE(m.photo().isNull());
    EXPECT_EQ(m.photo().image.size(), red.size());
    click(m, "btn1");
    EXPECT_EQ(col(1, "jpgbs").toString(), QStringLiteral("0"));
    EXPECT_FALSE(DecodeJpeg(col(1, "jpg").toByteArray()).isNull());

    // A copy takes the photo along.
    Tt_goods_wh c(GoodsEditMode::Copy, 1);
    c.show();
    EXPECT_EQ(c.windowTitle(), QStringLiteral("复制新增"));
    EXPECT_FALSE(child<QLineEdit>(c, "cxtxtdt9")->isVisible());
    click(c, "btn1");
    EXPECT_FALSE(c.isVisible());
    // The copy is the third row saved, carries the same photo bytes, and closes the dialog after
    // saving, unlike the new mode.
    EXPECT_EQ(c.lastSaved(), 3);
    EXPECT_EQ(col(3, "jpg").toByteArray(), col(1, "jpg").toByteArray());
    EXPECT_EQ(col(3, "jpgbs").toString(), QStringLiteral("0"));
}

TEST_F(GoodsEditorTest, AnUnreadablePhotoNeverBlocksTheRecord)
{
    GoodsEntry e;
    e.company = QStringLiteral("冠珠瓷片");
    e.cls = QStringLiteral("抛光砖");
    e.hssl = e.kcsx = e.kcxx = e.ckjj = e.cksj = e.jjtc = QStringLiteral("0");
    e.retail = QStringLiteral("15");
    e.member = QStringLiteral("14");
    // The bytes open like a JPEG but cannot be decoded.
    ASSERT_TRUE(SaveGoods(db(), GoodsEditMode::New, 0, e, QByteArray("\xFF\xD8garbage")).ok());
    MsgCapture msgs;
    Tt_goods_wh f(GoodsEditMode::Modify, 1);
    f.show();
    EXPECT_TRUE(f.loaded());
    EXPECT_TRUE(f.photo().isNull());
    // The photo box says it cannot read the picture, yet the rest of the record loads and saves.
    EXPECT_EQ(text(f, "Image1"), QStringLiteral("图片无法读取"));
    EXPECT_EQ(text(f, "cxclcdt1"), QStringLiteral("15.00"));
    setText(f, "cxtxtdt3", QStringLiteral("新备注"));
    click(f, "btn1");
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(col(1, "bz").toString(), QStringLiteral("新备注"));
    // A photo left alone keeps its stored bytes, undecodable ones included.
    EXPECT_EQ(col(1, "jpg").toByteArray(), QByteArray("\xFF\xD8garbage"));  // left as it was
    EXPECT_EQ(PriceOf(db(), 1, RetailPriceName()), 15.0);

    // 清空图片 in mode 2 removes it at once, saved or not.
    click(f, "btn13");
    f.close();
    EXPECT_TRUE(col(1, "jpg").isNull());
    EXPECT_EQ(col(1, "jpgbs").toString(), QString());
}

TEST_F(GoodsEditorTest, ClearingInNewModeWritesNothing)
{
    // An existing row with a photo shows that clearing in the new mode leaves the table alone.
    db().exec(QStringLiteral("insert into t_goods_info(goodsid,company,jpg,jpgbs) values(1,'a',x'FFD8',  '0')"));
    FileDialogCapture files({writeFile(QStringLiteral("t.jpg"), EncodeJpeg(picture(Qt::blue)))});
    Tt_goods_wh f(GoodsEditMode::New);
    f.show();
    click(f, "btn12");
    ASSERT_FALSE(f.photo().isNull());
    click(f, "btn13");
    EXPECT_TRUE(f.photo().isNull());
    EXPECT_EQ(col(1, "jpgbs").toString(), QStringLiteral("0"));
}

TEST_F(GoodsEditorTest, CameraShotsGoToTheCaptureFilesAndThePhotoBox)
{
    MsgCapture msgs;
    // Every camera the dialog creates is a FakeCamera.
    ScopedHook cam(&SetCameraFactory, CameraFactory([] { return std::make_unique<FakeCamera>(); }));
    QStringList opened;
    // Records the class name of each screen opened and rejects it.
    OpenCapture cap([&](QDialog& d) {
        opened << ScreenClassName(d);
        return int(QDialog::Rejected);
    });
    Tt_goods_wh f(GoodsEditMode::New);
    f.show();
    click(f, "rzbtbtn5");  // no camera chosen yet: nothing happens
    // With no camera opened the shot fails with one message and no photo.
    click(f, "rzbtbtn2");
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("拍摄照片失败")});
    EXPECT_TRUE(f.photo().isNull());
    EXPECT_TRUE(opened.isEmpty());

    // rzbtbtn1 opens the camera, after which each rzbtbtn2 takes a shot of the current image.
    click(f, "rzbtbtn1");
    FakeCamera::current = picture(Qt::green);
    click(f, "rzbtbtn2");
    FakeCamera::current = picture(Qt::blue, 80, 60);
    click(f, "rzbtbtn2");
    EXPECT_EQ(msgs.count(), 1);
    const QString dir = AppPaths::programDir();
    // Each shot overwrites Capture.bmp, so it holds the last 80x60 picture.
    EXPECT_EQ(QImage(dir + QStringLiteral("Capture.bmp")).size(), QSize(80, 60));
    QFile jpg(dir + QStringLiteral("Capture.jpg"));
    ASSERT_TRUE(jpg.open(QIODevice::ReadOnly));
    const QByteArray shot = jpg.readAll();
    // The photo box holds exactly the bytes written to Capture.jpg.
    EXPECT_EQ(f.photo().jpeg, shot);
    EXPECT_LT(distance(DecodeJpeg(shot), picture(Qt::blue, 80, 60).convertToFormat(QImage::Format_RGB888)), 12.0);

    click(f, "rzbtbtn5");
    click(f, "rzbtbtn6");
    // Both buttons, once a camera is open, open Tt_spsz.
    EXPECT_EQ(opened, QStringList({"Tt_spsz", "Tt_spsz"}));
}

TEST_F(GoodsEditorTest, WithoutACameraTheShotFailsCleanly)
{
    // The test only runs when the machine has no video input.
    if (!QMediaDevices::videoInputs().isEmpty())
        GTEST_SKIP() << "a camera is attached";
    MsgCapture msgs;
    Tt_goods_wh f(GoodsEditMode::New);
    f.show();
    click(f, "rzbtbtn1");
    // With no camera found the preview label says so, and a shot fails as above.
    EXPECT_EQ(text(f, "VideoCap1"), QStringLiteral("未找到摄像头"));
    click(f, "rzbtbtn2");
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("拍摄照片失败")});
    EXPECT_TRUE(f.photo().isNull());
}
