/*
 * Reads and writes an INI file as a list of lines, keeping one process-wide cache of each path's
 * parsed form tagged with a stamp of the file (device, inode, size, nanosecond times). Every read
 * goes through current(), which parses again only when the stamp differs from the cached one or
 * the file was written under two seconds ago. Writers load the lines, locate a section or key with
 * find(), edit the list and save() it through QSaveFile after dropping the cache entry, so the
 * next read parses the new file. Sections and keys match without regard to case; for reads the
 * first section of a name and the first key within it win.
 */
#include "core/data/inifile.h"

#include "core/data/apppaths.h"
#include "core/util/numbers.h"

#include "core/util/error.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <atomic>
#include <ctime>
#include <memory>
#include <sys/stat.h>

namespace syt {

namespace {

// A trimmed line starting with '[' that has a ']' after it is a header; text after the ']' is
// ignored, so "[Shop] x" names "Shop" and "[]" names an empty section.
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
    // The quotes must be alike at both ends: 'a' and "a" give a, while "a' and a lone " stay as
    // they are.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

QStringList splitLines(QByteArray data)
{
    // A UTF-8 byte order mark is dropped and CRLF becomes LF; the empty item after a final newline
    // is removed, so a file saved with a line break after each line loads with the same number of
    // lines.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QString text = QString::fromUtf8(data);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// What tells one state of the file from another: a writer that replaces the file makes a
// new inode; one that writes in place changes size or the times (nanoseconds here).
struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};

    bool operator==(const FileStamp& o) const
    {
        // Device and inode take part so that a file replaced by rename differs even when its size
        // and times match the old one.
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
            && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
    // A file written within the last two seconds may be written again without a new time
    // on a file system that keeps coarse times: such a state is not trusted.
    bool settled() const
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        // Example: mtime at second 100 and now at 101 is not settled, so each read parses again
        // until second 102; a missing file is always settled.
        return !exists || now.tv_sec - mtime.tv_sec >= 2;
    }
};

FileStamp stampOf(const QString& path)
{
    FileStamp s;
    struct stat st {};
    // A path that is missing or not a regular file gives a stamp with exists false, and reads then
    // see no sections at all.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
    s.ctime = st.st_ctim;
    return s;
}

// The parsed file: its lines (for writers) and, for readers, every value of the first
// section of each name (first key of each name) and the keys of all sections of a name.
struct Parsed {
    QStringList lines;
    QHash<QString, QHash<QString, QString>> values;  // lower-case section -> lower-case key -> value
    QHash<QString, QStringList> keys;                // lower-case section -> keys as written
};

std::shared_ptr<const Parsed> parse(QStringList lines)
{
    auto p = std::make_shared<Parsed>();
    QHash<QString, QString>* values = nullptr;
    QStringList* keys = nullptr;
    for (const QString& l : lines) {
        const QString t = l.trimmed();
        QString name;
        if (isSectionLine(t, &name)) {
            const QString lower = name.toLower();
            // A repeated section name gets no value table, so only its first section feeds the
            // values, but its keys join the same key list.
            values = p->values.contains(lower) ? nullptr : &p->values[lower];
            keys = &p->keys[lower];
            continue;
        }
        const int eq = int(t.indexOf(u'='));
        // Lines before any header, and lines with no '=' or with '=' first, carry no key.
        if (!keys || eq <= 0)
            continue;
        const QString key = t.left(eq).trimmed();
        *keys << key;
        // The first spelling of a key in the section keeps its value; later duplicates are only
        // listed.
        if (values && !values->contains(key.toLower()))
            values->insert(key.toLower(), unquote(t.mid(eq + 1)));
    }
    p->lines = std::move(lines);
    return p;
}

struct CacheEntry {
    FileStamp stamp;
    std::shared_ptr<const Parsed> parsed;
};

QMutex g_cacheMutex;
QHash<QString, CacheEntry> g_cache;
std::atomic<quint64> g_parses{0};

// The file as it is on disk now: parsed again only when it changed since the last parse.
std::shared_ptr<const Parsed> current(const QString& path)
{
    // The stamp is taken before the read: if the file changes between the two, the new text is
    // cached under the old stamp, and the next call's stamp differs, so it parses again rather
    // than keeping stale text.
    const FileStamp stamp = stampOf(path);
    {
        QMutexLocker lock(&g_cacheMutex);
        const auto it = g_cache.constFind(path);
        if (it != g_cache.constEnd() && it->stamp == stamp && stamp.settled())
            return it->parsed;
    }
    QStringList lines;
    // A file that exists but cannot be opened parses as empty and is cached as such under its
    // stamp.
    if (stamp.exists) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            lines = splitLines(f.readAll());
    }
    auto parsed = parse(std::move(lines));
    ++g_parses;
    // Two threads may parse the same path at once; the later insert wins, and each holds its own
    // immutable Parsed through the shared pointer.
    QMutexLocker lock(&g_cacheMutex);
    g_cache.insert(path, CacheEntry{stamp, parsed});
    return parsed;
}

void forget(const QString& path)
{
    QMutexLocker lock(&g_cacheMutex);
    g_cache.remove(path);
}

}  // namespace

IniFile::IniFile(const QString& path) : m_path(path) {}

bool IniFile::exists() const
{
    return QFileInfo(m_path).isFile();
}

quint64 IniFile::parseCount()
{
    return g_parses;
}

QStringList IniFile::load() const
{
    return current(m_path)->lines;
}

void IniFile::save(const QStringList& lines) const
{
    // Whatever happens, the next read looks at the file again.
    forget(m_path);
    // QSaveFile writes beside the file and renames on commit, so a reader sees the old file or the
    // new one whole; every line, the last included, ends with CRLF.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("无法写入配置文件 %1").arg(m_path));
    for (const QString& l : lines) {
        f.write(l.toUtf8());
        f.write("\r\n");
    }
    if (!f.commit())
        throw Error(QStringLiteral("无法写入配置文件 %1").arg(m_path));
}

// Only the first section of the name is searched: the next header returns. sectionEnd is one past
// the section's last nonblank line, or -1 when no such section exists; for ["[A]", "x=1", "",
// "[B]"] it is 2, so a new key goes before the blank line. A null key only measures the section.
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
    const auto parsed = current(m_path);
    const auto sec = parsed->values.constFind(section.toLower());
    if (sec == parsed->values.constEnd())
        return def;
    const auto value = sec->constFind(key.toLower());
    return value == sec->constEnd() ? def : *value;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const QString s = ReadString(section, key, QString()).trimmed();
    bool ok = false;
    int v = s.toInt(&ok);
    // A value that is not decimal is tried as hex after a 0x prefix: "0x1F" gives 31; anything
    // else, an empty or absent value included, gives def.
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
    // Any nonzero integer is true; a word such as "true" is no integer and yields def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::SectionExists(const QString& section) const
{
    // A section counts from its header alone, even with no keys under it.
    return current(m_path)->keys.contains(section.toLower());
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    const auto parsed = current(m_path);
    const auto sec = parsed->values.constFind(section.toLower());
    return sec != parsed->values.constEnd() && sec->contains(key.toLower());
}

QStringList IniFile::ReadSection(const QString& section) const
{
    return current(m_path)->keys.value(section.toLower());
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    QStringList lines = load();
    int end = -1;
    const int i = find(lines, section, key, &end);
    const QString line = key + u'=' + value;
    // An existing key's text after the first '=' is replaced by the value, which is written
    // unquoted as given.
    if (i >= 0) {
        // The key keeps the spelling it already has in the file.
        lines[i] = lines[i].left(lines[i].indexOf(u'=') + 1) + value;
    } else if (end >= 0) {
        lines.insert(end, line);
    } else {
        // A new section is appended, set off from a nonblank last line by an empty one.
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
    // Only the first matching line in the first section of the name is removed, and the file is
    // written only when one was found.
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
        // Every section of the name is dropped, from its header up to the next header; lines
        // before the first header stay, and the file is saved only when a line was removed.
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
