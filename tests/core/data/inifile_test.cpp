#include "core/data/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace syt;

namespace {
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}
}  // namespace

TEST(IniFile, MissingFileGivesDefaultsAndIsNotCreated)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("config.ini")));
    EXPECT_FALSE(ini.exists());
    EXPECT_EQ(ini.ReadString(QStringLiteral("DATA"), QStringLiteral("DATAONE"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("PRINTS"), QStringLiteral("PRINTS"), true));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("B"), 7), 7);
    EXPECT_FALSE(ini.exists());
}

TEST(IniFile, ReadsCaseInsensitiveWithDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    writeFile(path, "\xEF\xBB\xBF[data]\r\nDataOne = /home/shop/data.db \r\n\r\n[DATAZORN]\nPOSBIAOTI=瓷砖店\n"
                    "KAIJITIXING=0\nNUM=abc\nQ=\"quoted value\"\nHEX=0x10\nEMPTY=\n");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("DATA"), QStringLiteral("DATAONE")), QStringLiteral("/home/shop/data.db"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("datazorn"), QStringLiteral("posbiaoti")), QStringLiteral("瓷砖店"));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("DATAZORN"), QStringLiteral("KAIJITIXING"), true));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("DATAZORN"), QStringLiteral("NUM"), true));  // not an integer: default
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("DATAZORN"), QStringLiteral("HEX"), 0), 16);
    EXPECT_EQ(ini.ReadString(QStringLiteral("DATAZORN"), QStringLiteral("Q")), QStringLiteral("quoted value"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("DATAZORN"), QStringLiteral("EMPTY"), QStringLiteral("d")), QString());
    // Missing section, missing key.
    EXPECT_EQ(ini.ReadString(QStringLiteral("NOPE"), QStringLiteral("DATAONE"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("DATA"), QStringLiteral("NOPE"), QStringLiteral("d")), QStringLiteral("d"));
    // A key of another section is not read.
    EXPECT_EQ(ini.ReadString(QStringLiteral("DATA"), QStringLiteral("POSBIAOTI"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("Data")));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("DATAZORN")).size(), 6);
}

TEST(IniFile, WritersCreateAndReplaceKeepingOtherLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    IniFile ini(path);
    ini.WriteString(QStringLiteral("DATA"), QStringLiteral("DATAONE"), QStringLiteral("/a b/data.db"));
    ini.WriteBool(QStringLiteral("PRINTS"), QStringLiteral("PRINTS"), false);
    ini.WriteInteger(QStringLiteral("DATA"), QStringLiteral("N"), 5);
    ini.WriteString(QStringLiteral("data"), QStringLiteral("dataone"), QStringLiteral("/c/data.db"));
    EXPECT_TRUE(ini.exists());
    EXPECT_EQ(ini.ReadString(QStringLiteral("DATA"), QStringLiteral("DATAONE")), QStringLiteral("/c/data.db"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("DATA"), QStringLiteral("N")), 5);
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("PRINTS"), QStringLiteral("PRINTS"), true));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("DATA")), (QStringList{QStringLiteral("DATAONE"), QStringLiteral("N")}));
    ini.DeleteKey(QStringLiteral("DATA"), QStringLiteral("N"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("DATA"), QStringLiteral("N")));
    ini.EraseSection(QStringLiteral("PRINTS"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("PRINTS")));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("DATA")));
}
