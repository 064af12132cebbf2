/*
 * Exercises IniFile against real files in a temporary folder. Reads match section and key names
 * regardless of case and fall back to the given default; writes create the file or replace a key
 * in place. Parsed content is shared across IniFile objects for one path, as the static parseCount
 * shows, and is parsed again after the file is rewritten, replaced or removed. Repeated sections
 * and keys resolve to the first occurrence.
 */
#include "core/data/inifile.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace syt;

namespace {
// The file closes when f leaves scope; a failed open ends only this helper through ASSERT_TRUE,
// not the calling test.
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
    // Only reads happen between the two checks, so exists() staying false shows that reading never
    // creates the file.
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
    // A UTF-8 byte order mark, CRLF and LF endings, a blank line and spaces around a value all
    // appear in one file.
    writeFile(path, "\xEF\xBB\xBF[data]\r\nDataOne = /home/shop/data.db \r\n\r\n[DATAZORN]\nPOSBIAOTI=瓷砖店\n"
                    "KAIJITIXING=0\nNUM=abc\nQ=\"quoted value\"\nHEX=0x10\nEMPTY=\n");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("DATA"), QStringLiteral("DATAONE")), QStringLiteral("/home/shop/data.db"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("datazorn"), QStringLiteral("posbiaoti")), QStringLiteral("瓷砖店"));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("DATAZORN"), QStringLiteral("KAIJITIXING"), true));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("DATAZORN"), QStringLiteral("NUM"), true));  // not an integer: default
    // A 0x prefix is read as hexadecimal: 0x10 gives 16.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("DATAZORN"), QStringLiteral("HEX"), 0), 16);
    EXPECT_EQ(ini.ReadString(QStringLiteral("DATAZORN"), QStringLiteral("Q")), QStringLiteral("quoted value"));
    // A present but empty value yields an empty string, not the default.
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
    // Lower-case names find the existing DATA/DATAONE entry, so it is replaced rather than added.
    // ReadSection below still lists it under its first spelling.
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

TEST(IniFile, ParsedOnceUntilTheFileChanges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    writeFile(path, "[PRINTS]\nPRINTS=1\n[CHAXUN]\nGOODSINFOCHAXUN=按[拼音码]\n");
    // A file nobody has touched for a while.
    auto age = [&] {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    };
    age();
    const quint64 before = IniFile::parseCount();
    for (int i = 0; i < 50; ++i) {
        const IniFile ini = IniFile(path);  // a new object each time, as Config() gives
        EXPECT_TRUE(ini.ReadBool(QStringLiteral("PRINTS"), QStringLiteral("PRINTS"), false));
        EXPECT_EQ(ini.ReadString(QStringLiteral("chaxun"), QStringLiteral("goodsinfochaxun")), QStringLiteral("按[拼音码]"));
        EXPECT_TRUE(ini.SectionExists(QStringLiteral("CHAXUN")));
    }
    // Fifty separate objects for one unchanged path cost one parse, so parsed content is kept per
    // path beyond any single object.
    EXPECT_EQ(IniFile::parseCount() - before, 1u);

    // Another program rewrites it in place, same size: the next read sees the change.
    writeFile(path, "[PRINTS]\nPRINTS=0\n[CHAXUN]\nGOODSINFOCHAXUN=按[拼音码]\n");
    EXPECT_FALSE(IniFile(path).ReadBool(QStringLiteral("PRINTS"), QStringLiteral("PRINTS"), true));
    // ... or replaces it.
    {
        // QSaveFile writes a temporary file and renames it over the path on commit, so this is a
        // new file rather than an edit.
        QSaveFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[PRINTS]\r\nPRINTS=1\r\n");
        ASSERT_TRUE(f.commit());
    }
    EXPECT_TRUE(IniFile(path).ReadBool(QStringLiteral("PRINTS"), QStringLiteral("PRINTS"), false));
    EXPECT_FALSE(IniFile(path).SectionExists(QStringLiteral("CHAXUN")));
    // Our own writes are read back at once.
    IniFile(path).WriteString(QStringLiteral("CONFIG"), QStringLiteral("DATABFHF"), QStringLiteral("/备份"));
    EXPECT_EQ(IniFile(path).ReadString(QStringLiteral("CONFIG"), QStringLiteral("DATABFHF")), QStringLiteral("/备份"));
    age();
    const quint64 settled = IniFile::parseCount();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(IniFile(path).ReadString(QStringLiteral("CONFIG"), QStringLiteral("DATABFHF")), QStringLiteral("/备份"));
    // Ten reads after the write and a second backdating need just one parse.
    EXPECT_EQ(IniFile::parseCount() - settled, 1u);
    // Gone: defaults again.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(IniFile(path).ReadString(QStringLiteral("CONFIG"), QStringLiteral("DATABFHF"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_FALSE(IniFile(path).exists());
}

TEST(IniFile, RepeatedSectionsAndKeysReadTheFirst)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    // TOP sits before any section, and [a] is the same section as [A] because names ignore case.
    writeFile(path, "TOP=1\n[A]\nK=1\nk=2\n[B]\nK=3\n[a]\nK=4\nL=5\n");
    IniFile ini(path);
    // K and k are one key: the first value, 1, wins over 2 and over 4 in the later [a].
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("K")), QStringLiteral("1"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("A"), QStringLiteral("L")));  // only the first [A] holds values
    // Listing, unlike reading, walks every matching section in file order and keeps duplicate
    // names: K and k from [A], then K and L from [a].
    EXPECT_EQ(ini.ReadSection(QStringLiteral("A")),
              (QStringList{QStringLiteral("K"), QStringLiteral("k"), QStringLiteral("K"), QStringLiteral("L")}));
    // A key before the first section header cannot be reached through an empty section name.
    EXPECT_FALSE(ini.ValueExists(QString(), QStringLiteral("TOP")));
    // A writer changes the first one.
    ini.WriteString(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("9"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("K")), QStringLiteral("9"));
}
