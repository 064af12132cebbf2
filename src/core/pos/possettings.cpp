/*
 * Loads and saves the till's shop-wide settings in the first row of t_jbsz and the per-workstation
 * keys of config.ini. LoadPosSettings maps that row into PosSettings. A save first runs
 * CheckSettingsPage on every requested page, then, in one transaction, finds or creates the row
 * and writes a single update built from PageColumns. ReadDrawerSettings and ReceiptPort read only
 * what the drawer and the receipt copy need. The ini helpers keep the firm name, the printing,
 * display and voice choices and the two colours, and ShopFirmName combines the ini name with the
 * table's.
 */
#include "core/pos/possettings.h"

#include "core/data/db.h"
#include "core/data/inifile.h"
#include "core/util/gbk.h"
#include "core/util/numbers.h"

#include <cmath>

namespace syt::pos {

namespace {

// "First" means the lowest ID. The loads and SavePosSettingsPages all pick the row this way, so
// they read and write the same row.
const QString kFirst = QStringLiteral("select * from t_jbsz order by ID limit 1");

// The columns of a page with their values, in the order they are written.
Params PageColumns(SettingsPage page, const PosSettings& s)
{
    // Texts are stored trimmed and flags as 1 or 0. The three points figures go in as doubles
    // unchanged. The order of each list sets the :v numbering in SavePosSettingsPages.
    auto t = [](const QString& v) { return QVariant(v.trimmed()); };
    auto f = [](bool v) { return QVariant(v ? 1 : 0); };
    switch (page) {
    case SettingsPage::Till:
        return {{QStringLiteral("DAYINJI"), t(s.dayinji)},
                {QStringLiteral("BINGKOU"), f(s.bingkou)},
                {QStringLiteral("BINGKOUJIEKOU"), t(s.bingkoujiekou)},
                {QStringLiteral("USBKOU"), f(s.usbkou)},
                {QStringLiteral("USBKOUJIEKOU"), t(s.usbkoujiekou)},
                {QStringLiteral("QIYONGGUXIAN"), f(s.qiyongguxian)},
                {QStringLiteral("QIANXIANGJIEKOU"), t(s.qianxiangjiekou)},
                {QStringLiteral("QIANXIANGJIEKOUONE"), f(s.qianxiangjiekouone)},
                {QStringLiteral("QIANXIANGJIEKOUTWO"), f(s.qianxiangjiekoutwo)},
                {QStringLiteral("GUXIANJIEKOU"), t(s.guxianjiekou)},
                {QStringLiteral("BOTELV"), t(s.botelv)},
                {QStringLiteral("YUNYINNAN"), f(s.yunyinnan)},
                {QStringLiteral("YUNYINNV"), f(s.yunyinnv)},
                {QStringLiteral("YUNYINWEISHU"), t(s.yunyinweishu)},
                {QStringLiteral("GUANGBIAO"), f(s.guangbiao)},
                {QStringLiteral("ZHENGDAN"), f(s.zhengdan)},
                {QStringLiteral("DANPIN"), f(s.danpin)},
                {QStringLiteral("ZHENGDANJIFEN"), s.zhengdanjifen},
                {QStringLiteral("ZHENGDANBEISHU"), s.zhengdanbeishu},
                {QStringLiteral("DANPINBEISHU"), s.danpinbeishu},
                {QStringLiteral("TIAOMAQIANG"), f(s.tiaomaqiang)}};
    case SettingsPage::Receipt:
        return {{QStringLiteral("ZOUZHI"), t(s.zouzhi)},
                {QStringLiteral("TAITOUONE"), t(s.taitouone)},
                {QStringLiteral("TAITOUTWO"), t(s.taitoutwo)},
                {QStringLiteral("YEWEIONE"), t(s.yeweione)},
                {QStringLiteral("YEWEITWO"), t(s.yeweitwo)},
                {QStringLiteral("YEWEITHREE"), t(s.yeweithree)},
                {QStringLiteral("YEWEIFOUR"), t(s.yeweifour)},
                {QStringLiteral("BSEQID"), f(s.bseqid)},
                {QStringLiteral("YOUHUI"), f(s.youhui)},
                {QStringLiteral("ZHERANG"), f(s.zherang)}};
    case SettingsPage::Firm:
        return {{QStringLiteral("DANWEIMINGCHEN"), t(s.danweimingchen)},
                {QStringLiteral("ADDRESS"), t(s.address)},
                {QStringLiteral("FUZEREN"), t(s.fuzeren)},
                {QStringLiteral("DIANHUA"), t(s.dianhua)},
                {QStringLiteral("CHUANZHEN"), t(s.chuanzhen)},
                {QStringLiteral("KAIHUHANG"), t(s.kaihuhang)},
                {QStringLiteral("KAIHUZHANGHAO"), t(s.kaihuzhanghao)},
                {QStringLiteral("KAIHUMINGCHENG"), t(s.kaihumingcheng)}};
    // These pages have no t_jbsz column, so they add nothing, and a save of them alone writes no
    // update.
    case SettingsPage::Reminder:
    case SettingsPage::Colours:
        break;
    }
    return {};
}

QString ColourSection(PosColour which)
{
    // Any value other than Background, that is Font, selects the ZTYANSE section.
    return which == PosColour::Background ? QStringLiteral("YANSE") : QStringLiteral("ZTYANSE");
}

}  // namespace

std::optional<PosSettings> LoadPosSettings(Db& db)
{
    // Reads the row kFirst selects; an empty table gives nullopt rather than a PosSettings.
    Query q(db, kFirst);
    q.exec();
    if (!q.next())
        return std::nullopt;
    PosSettings s;
    s.dayinji = q.str(QStringLiteral("DAYINJI"));
    // Each field reads the column of the same name that PageColumns writes. A load followed by a
    // save of a page therefore leaves its values as they were, apart from trimming.
    s.bingkou = q.flag(QStringLiteral("BINGKOU"));
    s.bingkoujiekou = q.str(QStringLiteral("BINGKOUJIEKOU"));
    s.usbkou = q.flag(QStringLiteral("USBKOU"));
    s.usbkoujiekou = q.str(QStringLiteral("USBKOUJIEKOU"));
    s.qiyongguxian = q.flag(QStringLiteral("QIYONGGUXIAN"));
    s.guxianjiekou = q.str(QStringLiteral("GUXIANJIEKOU"));
    s.botelv = q.str(QStringLiteral("BOTELV"));
    s.qianxiangjiekou = q.str(QStringLiteral("QIANXIANGJIEKOU"));
    s.qianxiangjiekouone = q.flag(QStringLiteral("QIANXIANGJIEKOUONE"));
    s.qianxiangjiekoutwo = q.flag(QStringLiteral("QIANXIANGJIEKOUTWO"));
    s.yunyinnan = q.flag(QStringLiteral("YUNYINNAN"));
    s.yunyinnv = q.flag(QStringLiteral("YUNYINNV"));
    s.yunyinweishu = q.str(QStringLiteral("YUNYINWEISHU"));
    s.zhengdan = q.flag(QStringLiteral("ZHENGDAN"));
    s.zhengdanjifen = q.dbl(QStringLiteral("ZHENGDANJIFEN"));
    s.zhengdanbeishu = q.dbl(QStringLiteral("ZHENGDANBEISHU"));
    s.danpin = q.flag(QStringLiteral("DANPIN"));
    s.danpinbeishu = q.dbl(QStringLiteral("DANPINBEISHU"));
    s.tiaomaqiang = q.flag(QStringLiteral("TIAOMAQIANG"));
    s.guangbiao = q.flag(QStringLiteral("GUANGBIAO"));
    s.zouzhi = q.str(QStringLiteral("ZOUZHI"));
    s.taitouone = q.str(QStringLiteral("TAITOUONE"));
    s.taitoutwo = q.str(QStringLiteral("TAITOUTWO"));
    s.yeweione = q.str(QStringLiteral("YEWEIONE"));
    s.yeweitwo = q.str(QStringLiteral("YEWEITWO"));
    s.yeweithree = q.str(QStringLiteral("YEWEITHREE"));
    s.yeweifour = q.str(QStringLiteral("YEWEIFOUR"));
    s.bseqid = q.flag(QStringLiteral("BSEQID"));
    s.youhui = q.flag(QStringLiteral("YOUHUI"));
    s.zherang = q.flag(QStringLiteral("ZHERANG"));
    s.danweimingchen = q.str(QStringLiteral("DANWEIMINGCHEN"));
    s.address = q.str(QStringLiteral("ADDRESS"));
    s.fuzeren = q.str(QStringLiteral("FUZEREN"));
    s.dianhua = q.str(QStringLiteral("DIANHUA"));
    s.chuanzhen = q.str(QStringLiteral("CHUANZHEN"));
    s.kaihuhang = q.str(QStringLiteral("KAIHUHANG"));
    s.kaihuzhanghao = q.str(QStringLiteral("KAIHUZHANGHAO"));
    s.kaihumingcheng = q.str(QStringLiteral("KAIHUMINGCHENG"));
    return s;
}

QString SettingsPageCaption(SettingsPage page)
{
    switch (page) {
    case SettingsPage::Till: return QStringLiteral("收银设置");
    case SettingsPage::Receipt: return QStringLiteral("POS小票内容设置");
    case SettingsPage::Firm: return QStringLiteral("单位信息");
    case SettingsPage::Reminder: return QStringLiteral("开机提醒");
    case SettingsPage::Colours: return QStringLiteral("收银界面颜色设置");
    }
    // Reached only for a value outside the five enumerators, giving an empty caption.
    return QString();
}

QString SettingsSavedText(const QList<SettingsPage>& pages, const QString& firmName)
{
    QStringList captions;
    for (const SettingsPage page : pages)
        captions << SettingsPageCaption(page);
    // Example: pages {Receipt} give "POS小票内容设置保存成功！" and no firm line, because the firm line is
    // added only when the Firm page is listed.
    QString text = captions.join(QStringLiteral("、")) + QStringLiteral("保存成功！");
    if (pages.contains(SettingsPage::Firm)) {
        const QString firm = firmName.trimmed();
        text += QStringLiteral("\n单位名称：") + (firm.isEmpty() ? QStringLiteral("（未填）") : firm);
    }
    return text;
}

std::optional<SettingsRefusal> CheckSettingsPage(SettingsPage page, const PosSettings& s)
{
    // Only the till page has checks; every other page passes.
    if (page != SettingsPage::Till)
        return std::nullopt;
    // Every message starts with the quoted caption, "“收银设置”页：". The checks run in a fixed order:
    // drawer printer, parallel port, display port, then the figures. Only the first failure is
    // returned.
    const QString on = QStringLiteral("“") + SettingsPageCaption(page) + QStringLiteral("”页：");
    // The drawer pulse goes to the printer as a raw job: without one it opens nothing.
    if (s.qianxiangjiekouone && s.dayinji.trimmed().isEmpty())
        return SettingsRefusal{page, SettingsField::Printer,
                               on + QStringLiteral("钱箱“连接到打印机”时，请在“默认打印机”中选择打印机")};
    // No port: every receipt, or every figure for the customer, would go nowhere unsaid.
    if (s.bingkou && s.bingkoujiekou.trimmed().isEmpty())
        return SettingsRefusal{page, SettingsField::ParallelPort, on + QStringLiteral("选择了“并口打印机”，请选择它的接口")};
    if (s.qiyongguxian && s.guxianjiekou.trimmed().isEmpty())
        return SettingsRefusal{page, SettingsField::DisplayPort, on + QStringLiteral("启用了顾显，请选择顾显的接口")};
    // 0 or less would break every later sale, like a figure that is no number.
    const struct {
        double value;
        SettingsField field;
        const char* box;
    } figures[] = {{s.zhengdanjifen, SettingsField::PointsRate, "整单积分比例"},
                   {s.zhengdanbeishu, SettingsField::PointsMultiple, "整单积分的倍积分"},
                   {s.danpinbeishu, SettingsField::ItemMultiple, "单品积分的倍积分"}};
    // !(f.value > 0) is also true for NaN, because any comparison with NaN is false. A value must
    // also pass NumberInRange. The figures are tried in the listed order, and the refusal names
    // that figure's box.
    for (const auto& f : figures)
        if (!(f.value > 0) || !NumberInRange(f.value))
            return SettingsRefusal{page, f.field,
                                   on + QStringLiteral("“") + QString::fromUtf8(f.box) + QStringLiteral("”必须是大于0的数字")};
    return std::nullopt;
}

bool SavePosSettingsPages(Db& db, const QList<SettingsPage>& pages, const PosSettings& s)
{
    // Every page is checked before the transaction opens, so a refusal on any page throws with
    // nothing written, and the other pages are not saved either.
    for (const SettingsPage page : pages)
        if (const std::optional<SettingsRefusal> r = CheckSettingsPage(page, s))
            throw InputRefusal(r->message);
    Transaction t(db);
    const QVariant first = db.scalar(QStringLiteral("select ID from t_jbsz order by ID limit 1"));
    const bool existed = first.isValid();
    qint64 id = existed ? first.toLongLong() : 0;
    // With no row, an all-defaults row is inserted and its new ID is used, so the update below
    // targets it.
    if (!existed) {
        db.exec(QStringLiteral("insert into t_jbsz default values"));
        id = db.lastInsertId();
    }
    Params columns;
    // The columns of all pages are joined, in page order, into one update.
    for (const SettingsPage page : pages)
        columns += PageColumns(page, s);
    // Only Reminder or Colours pages give no columns; even then a missing row is created and the
    // transaction committed.
    if (!columns.isEmpty()) {
        // Column names come from the lists above, never from outside; the values are bound.
        QStringList sets;
        Params params;
        // Example: pages {Receipt} give ten columns, "ZOUZHI=:v0, TAITOUONE=:v1, …, ZHERANG=:v9",
        // with :id bound last.
        for (int i = 0; i < columns.size(); ++i) {
            const QString p = QStringLiteral(":v") + QString::number(i);
            sets << columns[i].first + QStringLiteral("=") + p;
            params.append({p, columns[i].second});
        }
        params.append({QStringLiteral(":id"), id});
        db.exec(QStringLiteral("update t_jbsz set ") + sets.join(QStringLiteral(", ")) +
                    QStringLiteral(" where ID=:id"),
                params);
    }
    t.commit();
    // Reports whether the row existed before the save, not whether any value changed.
    return existed;
}

std::optional<double> PointsFigure(const QString& text)
{
    bool ok = false;
    // Example: " 2.5 " gives 2.5, while "0", "-1" or text that StrToFloat rejects give nothing.
    const double v = StrToFloat(text.trimmed(), &ok);
    if (!ok || v <= 0)
        return std::nullopt;
    return v;
}

DrawerSettings ReadDrawerSettings(Db& db)
{
    DrawerSettings d;
    // Each flag is true when the select finds a matching row, whichever row that is. The printer
    // and the port below come from the first row only.
    d.printerWay = db.scalar(QStringLiteral("select 1 from t_jbsz where QIANXIANGJIEKOUONE=1 limit 1")).isValid();
    d.portWay = db.scalar(QStringLiteral("select 1 from t_jbsz where QIANXIANGJIEKOUTWO=1 limit 1")).isValid();
    Query q(db, kFirst);
    q.exec();
    if (q.next()) {
        d.printer = q.str(QStringLiteral("DAYINJI"));
        d.port = q.str(QStringLiteral("QIANXIANGJIEKOU"));
    }
    return d;
}

std::optional<QString> ReceiptPort(Db& db)
{
    const std::optional<PosSettings> s = LoadPosSettings(db);
    if (!s)
        return std::nullopt;
    QString port;
    // usbkou is checked second, so with both set the USB port wins. Example: "LPT1" and "USB001"
    // give "USB001". With neither set the result is an empty text, not nullopt.
    if (s->bingkou)
        port = s->bingkoujiekou;
    if (s->usbkou)
        port = s->usbkoujiekou;
    return port;
}

PosConfigShown ReadPosConfigShown(const IniFile& config)
{
    PosConfigShown v;
    // Without the file, the struct's own defaults (false and an empty title) are returned. With
    // the file present, a missing boolean key reads as true.
    if (!config.exists())
        return v;
    v.prints = config.ReadBool(QStringLiteral("PRINTS"), QStringLiteral("PRINTS"), true);
    v.reminders = config.ReadBool(QStringLiteral("DATAZORN"), QStringLiteral("KAIJITIXING"), true);
    v.receiptTitle = config.ReadString(QStringLiteral("DATAZORN"), QStringLiteral("POSBIAOTI"));
    return v;
}

void WritePosConfig(IniFile& config, const PosConfigSaved& v)
{
    // The print key goes to [PRINTS], the display and reminder keys to [DATAZORN] and the voice
    // keys to [SALE]. The texts are written as given, untrimmed.
    const QString zorn = QStringLiteral("DATAZORN");
    const QString sale = QStringLiteral("SALE");
    config.WriteBool(QStringLiteral("PRINTS"), QStringLiteral("PRINTS"), v.prints);
    config.WriteBool(zorn, QStringLiteral("QIYONGGUXIAN"), v.displayOn);
    config.WriteString(zorn, QStringLiteral("GUXIANJIEKOU"), v.displayPort);
    config.WriteString(zorn, QStringLiteral("BOTELV"), v.displayRate);
    config.WriteBool(zorn, QStringLiteral("KAIJITIXING"), v.reminders);
    config.WriteBool(sale, QStringLiteral("YUNYINNAN"), v.male);
    config.WriteBool(sale, QStringLiteral("YUNYINNV"), v.female);
    config.WriteString(sale, QStringLiteral("YUNYINWEISHU"), v.decimals);
}

void WriteFirmName(IniFile& config, const QString& name)
{
    // The trimmed name is written twice: as Base64 of its GBK bytes under DANWEIMINGCHENG and as
    // plain text under POSBIAOTI. FirmName reverses the first.
    const QString n = name.trimmed();
    config.WriteString(QStringLiteral("DATAZORN"), QStringLiteral("DANWEIMINGCHENG"),
                       QString::fromLatin1(ToGbk(n).toBase64()));
    config.WriteString(QStringLiteral("DATAZORN"), QStringLiteral("POSBIAOTI"), n);
}

QString FirmName(const IniFile& config)
{
    // A missing or blank key returns an empty text before any decoding. Otherwise the Base64 is
    // decoded and the bytes are read back as GBK.
    const QString stored = config.ReadString(QStringLiteral("DATAZORN"), QStringLiteral("DANWEIMINGCHENG")).trimmed();
    if (stored.isEmpty())
        return QString();
    return FromGbk(QByteArray::fromBase64(stored.toLatin1()));
}

QString ShopFirmName(Db& db)
{
    const IniFile config = Config();
    QString own = FirmName(config).trimmed();
    if (own.isEmpty())
        own = config.ReadString(QStringLiteral("DATAZORN"), QStringLiteral("POSBIAOTI")).trimmed();
    // A name found in the ini returns before any query, and a disconnected Db is never queried.
    if (!own.isEmpty() || !db.connected())
        return own;
    return db.scalar(QStringLiteral("select DANWEIMINGCHEN from t_jbsz order by ID limit 1")).toString().trimmed();
}

void WritePosColour(IniFile& config, PosColour which, Rgb colour)
{
    const QString section = ColourSection(which);
    // Each channel is its own integer key in the colour's section.
    config.WriteInteger(section, QStringLiteral("HONGSE"), colour.red);
    config.WriteInteger(section, QStringLiteral("LVSE"), colour.green);
    config.WriteInteger(section, QStringLiteral("LANGSE"), colour.blue);
}

Rgb ReadPosColour(const IniFile& config, PosColour which)
{
    const QString section = ColourSection(which);
    // The fallback for each channel: 255 for the background, 0 for the font.
    const int def = which == PosColour::Background ? 255 : 0;
    auto byte = [&](const char* key) {
        const QString text = config.ReadString(section, QLatin1String(key)).trimmed();
        bool ok = false;
        const int v = text.toInt(&ok);
        // Reading as text lets a missing or non-numeric key fall back to def. Numbers are clamped,
        // so "300" gives 255 and "-5" gives 0.
        return ok ? qBound(0, v, 255) : def;
    };
    return Rgb{byte("HONGSE"), byte("LVSE"), byte("LANGSE")};
}

}  // namespace syt::pos
