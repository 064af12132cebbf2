#include "core/data/inifile.h"

#include "core/data/apppaths.h"
#include "core/util/numbers.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

namespace syt {

namespace {

bool isSectionLine(const QString& t, QString* name)
{
    if (t.startsWith(u'[')) {
        const int close = int(t.indexOf(u']'));
        if (close > 0) {
            if (name)
                *name = t.mid(1, close - 1).trimmed();
            return true;
        }
    }
    return false;
}

// Windows drops one pair of matching quotes around a value.
QString unquote(QString v)
{
    v = v.trimmed();
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

}  // namespace

IniFile::IniFile(const QString& path) : m_path(path) {}

bool IniFile::exists() const
{
    return QFileInfo(m_path).isFile();
}

QStringList IniFile::load() const
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = f.readAll();
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QString text = QString::fromUtf8(data);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void IniFile::save(const QStringList& lines) const
{
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(("cannot write " + m_path).toStdString());
    for (const QString& l : lines) {
        f.write(l.toUtf8());
        f.write("\r\n");
    }
    if (!f.commit())
        throw std::runtime_error(("cannot write " + m_path).toStdString());
}

int IniFile::find(const QStringList& lines, const QString& section, const QString& key, int* sectionEnd) const
{
    bool inSection = false;
    int found = -1;
    if (sectionEnd)
        *sectionEnd = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        QString name;
        if (isSectionLine(t, &name)) {
            if (inSection)
                return found;
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection && sectionEnd)
                *sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (!t.isEmpty() && sectionEnd)
            *sectionEnd = i + 1;
        if (found < 0 && !key.isNull()) {
            const int eq = int(t.indexOf(u'='));
            if (eq > 0 && t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
                found = i;
        }
    }
    return found;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const QStringList lines = load();
    const int i = find(lines, section, key, nullptr);
    if (i < 0)
        return def;
    const QString& l = lines[i];
    return unquote(l.mid(l.indexOf(u'=') + 1));
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const QString s = ReadString(section, key, QString()).trimmed();
    bool ok = false;
    int v = s.toInt(&ok);
    if (!ok && s.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        v = s.mid(2).toInt(&ok, 16);
    return ok ? v : def;
}

double IniFile::ReadFloat(const QString& section, const QString& key, double def) const
{
    bool ok = false;
    const double v = ReadString(section, key, QString()).trimmed().toDouble(&ok);
    return ok ? v : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::SectionExists(const QString& section) const
{
    int end = -1;
    find(load(), section, QString(), &end);
    return end >= 0;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    return find(load(), section, key, nullptr) >= 0;
}

QStringList IniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    bool inSection = false;
    for (const QString& l : load()) {
        const QString t = l.trimmed();
        QString name;
        if (isSectionLine(t, &name)) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = int(t.indexOf(u'='));
        if (inSection && eq > 0)
            keys << t.left(eq).trimmed();
    }
    return keys;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    QStringList lines = load();
    int end = -1;
    const int i = find(lines, section, key, &end);
    const QString line = key + u'=' + value;
    if (i >= 0) {
        // The key keeps the spelling it already has in the file.
        lines[i] = lines[i].left(lines[i].indexOf(u'=') + 1) + value;
    } else if (end >= 0) {
        lines.insert(end, line);
    } else {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << (u'[' + section + u']') << line;
    }
    save(lines);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    WriteString(section, key, FloatToStr(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::DeleteKey(const QString& section, const QString& key)
{
    QStringList lines = load();
    const int i = find(lines, section, key, nullptr);
    if (i >= 0) {
        lines.removeAt(i);
        save(lines);
    }
}

void IniFile::EraseSection(const QString& section)
{
    QStringList lines = load();
    QStringList out;
    bool skipping = false;
    for (const QString& l : lines) {
        QString name;
        if (isSectionLine(l.trimmed(), &name))
            skipping = name.compare(section, Qt::CaseInsensitive) == 0;
        if (!skipping)
            out << l;
    }
    if (out.size() != lines.size())
        save(out);
}

IniFile Config()
{
    return IniFile(AppPaths::configIni());
}

}  // namespace syt
