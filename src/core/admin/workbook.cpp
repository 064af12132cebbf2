#include "core/admin/workbook.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace syt::admin {

namespace {

// Sheets are limited as in the spreadsheet programs; anything beyond is a damaged file.
constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384;
// Decompressed sizes read from an .xlsx: the sheet is streamed, the other parts are held.
constexpr qint64 kMaxSheetBytes = qint64(4) << 30;
constexpr qint64 kMaxStringsBytes = qint64(512) << 20;
constexpr qint64 kMaxPartBytes = qint64(64) << 20;

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

WorkbookError damaged(const QString& path)
{
    return WorkbookError(QStringLiteral("Excel文件已损坏，无法读取：") + nativePath(path));
}

WorkbookError noSheet(const QString& sheet)
{
    return WorkbookError(QStringLiteral("Excel文件中没有名为“") + sheet + QStringLiteral("”的工作表"));
}

bool sameSheet(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

void checkFile(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        throw WorkbookError(QStringLiteral("找不到文件：") + nativePath(path));
    if (DetectWorkbookFormat(path) == WorkbookFormat::Unknown)
        throw WorkbookError(QStringLiteral("不是Excel工作簿(.xls或.xlsx)，无法读取：") + nativePath(path));
}

// Rows are handed on from row 1 to the last row with a value: blank rows wait until a
// later row has one.
class RowEmitter {
public:
    explicit RowEmitter(const RowVisitor& visit) : m_visit(visit) {}
    void row(int number, const QVector<Cell>& cells)
    {
        bool any = false;
        for (const Cell& c : cells)
            any = any || !c.blank();
        if (!any)
            return;
        static const QVector<Cell> none;
        for (int k = m_emitted + 1; k < number; ++k)
            m_visit(k, none);
        m_visit(number, cells);
        m_emitted = number;
    }

private:
    const RowVisitor& m_visit;
    int m_emitted = 0;
};

// ---------------------------------------------------------------- .xls
//
// FreeXL is not safe on damaged files (a crafted workbook can make it free a wild pointer),
// so it runs in a child process of its own, limited in memory and time, which hands the
// sheet names and cells back through a pipe. A child that dies or stalls means a damaged
// file; the program itself never runs FreeXL on a workbook.

constexpr qint64 kXlsChildMemory = qint64(2) << 30;
constexpr int kXlsChildSeconds = 120;

enum XlsRecord : char {
    RecName = 'S',   // a sheet name
    RecCell = 'C',   // row u32, column u16, type u8, value
    RecError = 'E',  // one of XlsFailure
    RecEnd = 'Z',
};
enum XlsFailure : char { FailDamaged = 1, FailPassword = 2, FailNoSheet = 3 };

// The child's side: buffered writes to the pipe, nothing of Qt.
class ChildWriter {
public:
    explicit ChildWriter(int fd) : m_fd(fd) {}
    void put(const void* data, size_t n)
    {
        const char* p = static_cast<const char*>(data);
        m_buf.insert(m_buf.end(), p, p + n);
        if (m_buf.size() >= 65536)
            flush();
    }
    template <class V>
    void value(V v)
    {
        put(&v, sizeof v);
    }
    void text(const char* t)
    {
        const uint32_t n = t ? uint32_t(std::strlen(t)) : 0;
        value(n);
        put(t, n);
    }
    void flush()
    {
        size_t done = 0;
        while (done < m_buf.size()) {
            const ssize_t w = ::write(m_fd, m_buf.data() + done, m_buf.size() - done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                _exit(1);
            done += size_t(w);
        }
        m_buf.clear();
    }
    [[noreturn]] void finish(char record, char failure = 0)
    {
        value(record);
        if (record == RecError)
            value(failure);
        flush();
        _exit(0);
    }

private:
    int m_fd;
    std::vector<char> m_buf;
};

std::string asciiFolded(const std::string& s)
{
    size_t a = 0;
    size_t b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    std::string out = s.substr(a, b - a);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The address space the child may use: what the program has mapped now and kXlsChildMemory
// more (0: no limit known).
rlim_t childMemoryLimit()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const qint64 pages = statm.readLine().split(' ').value(0).toLongLong(&ok);
    if (!ok || pages <= 0)
        return 0;
    return rlim_t(pages * ::sysconf(_SC_PAGESIZE) + kXlsChildMemory);
}

[[noreturn]] void xlsChild(int fd, const char* path, const std::string* sheet, rlim_t memoryLimit)
{
    if (memoryLimit > 0) {
        const rlimit memory{memoryLimit, memoryLimit};
        setrlimit(RLIMIT_AS, &memory);
    }
    ChildWriter out(fd);
    const void* h = nullptr;
    if (freexl_open(path, &h) != FREEXL_OK || !h)
        out.finish(RecError, FailDamaged);
    unsigned int protection = 0;
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK && protection == FREEXL_BIFF_OBFUSCATED)
        out.finish(RecError, FailPassword);
    unsigned int count = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count > 65535)
        out.finish(RecError, FailDamaged);
    int index = -1;
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(h, static_cast<unsigned short>(i), &name) != FREEXL_OK || !name)
            out.finish(RecError, FailDamaged);
        out.value(RecName);
        out.text(name);
        if (sheet && index < 0 && asciiFolded(name) == *sheet)
            index = int(i);
    }
    if (!sheet)
        out.finish(RecEnd);
    if (index < 0)
        out.finish(RecError, FailNoSheet);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(h, static_cast<unsigned short>(index)) != FREEXL_OK ||
        freexl_worksheet_dimensions(h, &rows, &columns) != FREEXL_OK || rows > unsigned(kMaxRow))
        out.finish(RecError, FailDamaged);
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v{};
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                out.finish(RecError, FailDamaged);
            if (v.type == FREEXL_CELL_NULL)
                continue;
            out.value(RecCell);
            out.value(uint32_t(r));
            out.value(uint16_t(c));
            out.value(v.type);
            if (v.type == FREEXL_CELL_INT)
                out.value(int32_t(v.value.int_value));
            else if (v.type == FREEXL_CELL_DOUBLE)
                out.value(v.value.double_value);
            else
                out.text(v.value.text_value);
        }
    }
    out.finish(RecEnd);
}

// The parent's side: the child's records as they come, within the time allowed.
class XlsChild {
public:
    XlsChild(const QString& path, const QString* sheet) : m_path(path)
    {
        // Everything the child needs is made before the fork.
        const QByteArray file = QFile::encodeName(path);
        const std::string folded = sheet ? asciiFolded(sheet->toStdString()) : std::string();
        const rlim_t memoryLimit = childMemoryLimit();
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw WorkbookError(QStringLiteral("无法读取Excel文件：") + nativePath(path));
        m_pid = ::fork();
        if (m_pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            throw WorkbookError(QStringLiteral("无法读取Excel文件：") + nativePath(path));
        }
        if (m_pid == 0) {
            ::close(fds[0]);
            xlsChild(fds[1], file.constData(), sheet ? &folded : nullptr, memoryLimit);
        }
        ::close(fds[1]);
        m_fd = fds[0];
        m_deadline.setRemainingTime(kXlsChildSeconds * 1000);
    }
    ~XlsChild()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
    XlsChild(const XlsChild&) = delete;
    XlsChild& operator=(const XlsChild&) = delete;

    char record() { return byte(); }
    template <class V>
    V value()
    {
        V v;
        read(&v, sizeof v);
        return v;
    }
    QString text()
    {
        const uint32_t n = value<uint32_t>();
        if (n > uint32_t(kMaxPartBytes))
            throw damaged(m_path);
        QByteArray b(int(n), Qt::Uninitialized);
        read(b.data(), n);
        return QString::fromUtf8(b);
    }

private:
    char byte()
    {
        char c = 0;
        read(&c, 1);
        return c;
    }
    void read(void* data, size_t n)
    {
        char* p = static_cast<char*>(data);
        while (n > 0) {
            if (m_pos == m_end)
                fill();
            const size_t k = std::min(n, m_end - m_pos);
            std::memcpy(p, m_buf + m_pos, k);
            m_pos += k;
            p += k;
            n -= k;
        }
    }
    void fill()
    {
        for (;;) {
            const qint64 left = m_deadline.remainingTime();
            if (left == 0)
                throw damaged(m_path);  // a child that stalls is killed by the destructor
            pollfd pfd{m_fd, POLLIN, 0};
            const int ready = ::poll(&pfd, 1, int(std::min<qint64>(left, 1000)));
            if (ready < 0 && errno != EINTR)
                throw damaged(m_path);
            if (ready <= 0)
                continue;
            const ssize_t got = ::read(m_fd, m_buf, sizeof m_buf);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                throw damaged(m_path);  // the child ended (or died) before its last record
            m_pos = 0;
            m_end = size_t(got);
            return;
        }
    }

    QString m_path;
    pid_t m_pid = -1;
    int m_fd = -1;
    QDeadlineTimer m_deadline;
    char m_buf[65536];
    size_t m_pos = 0;
    size_t m_end = 0;
};

[[noreturn]] void failXls(char failure, const QString& path, const QString& sheet)
{
    if (failure == FailPassword)
        throw WorkbookError(QStringLiteral("Excel文件有密码保护，无法读取：") + nativePath(path));
    if (failure == FailNoSheet)
        throw noSheet(sheet);
    throw damaged(path);
}

QStringList xlsSheetNames(const QString& path)
{
    XlsChild child(path, nullptr);
    QStringList names;
    for (;;) {
        const char r = child.record();
        if (r == RecName)
            names << child.text();
        else if (r == RecEnd)
            return names;
        else if (r == RecError)
            failXls(child.value<char>(), path, QString());
        else
            throw damaged(path);
    }
}

Cell xlsCell(XlsChild& child, unsigned char type)
{
    Cell c;
    switch (type) {
    case FREEXL_CELL_INT:
        c.kind = Cell::Number;
        c.number = child.value<int32_t>();
        return c;
    case FREEXL_CELL_DOUBLE:
        c.kind = Cell::Number;
        c.number = child.value<double>();
        if (!std::isfinite(c.number))
            c = Cell();
        return c;
    default:
        break;
    }
    const QString t = child.text();
    if (type == FREEXL_CELL_DATE || type == FREEXL_CELL_DATETIME) {
        QDateTime d = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!d.isValid())
            d = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        if (d.isValid()) {
            c.kind = Cell::Date;
            c.date = d;
            return c;
        }
    }
    c.kind = Cell::Text;
    c.text = t;
    return c;
}

void readXls(const QString& path, const QString& sheet, const RowVisitor& visit)
{
    XlsChild child(path, &sheet);
    RowEmitter out(visit);
    QVector<Cell> cells;
    int row = -1;
    for (;;) {
        const char r = child.record();
        if (r == RecName) {
            child.text();
            continue;
        }
        if (r == RecError)
            failXls(child.value<char>(), path, sheet);
        if (r == RecEnd) {
            if (row >= 0)
                out.row(row + 1, cells);
            return;
        }
        if (r != RecCell)
            throw damaged(path);
        const int cellRow = int(child.value<uint32_t>());
        const int column = child.value<uint16_t>();
        const unsigned char type = child.value<unsigned char>();
        if (cellRow < row || cellRow >= kMaxRow || column >= kMaxColumn)
            throw damaged(path);
        if (cellRow != row) {
            if (row >= 0)
                out.row(row + 1, cells);
            cells.clear();
            row = cellRow;
        }
        const Cell c = xlsCell(child, type);
        if (c.kind != Cell::Empty) {
            if (cells.size() <= column)
                cells.resize(column + 1);
            cells[column] = c;
        }
    }
}

// ---------------------------------------------------------------- .xlsx

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// One part of the package as a sequential device, so that the XML reader streams it.
// A read error or more bytes than allowed ends the data and is remembered.
class ZipPart : public QIODevice {
public:
    ZipPart(zip_file_t* file, qint64 limit) : m_file(file), m_limit(limit) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    bool failed() const { return m_failed; }
    bool tooLarge() const { return m_tooLarge; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_failed || m_tooLarge || maxSize <= 0)
            return m_failed || m_tooLarge ? -1 : 0;
        const zip_int64_t n = zip_fread(m_file.get(), data, zip_uint64_t(maxSize));
        if (n < 0) {
            m_failed = true;
            return -1;
        }
        m_read += n;
        if (m_read > m_limit) {
            m_tooLarge = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::unique_ptr<zip_file_t, ZipFileCloser> m_file;
    qint64 m_limit;
    qint64 m_read = 0;
    bool m_failed = false;
    bool m_tooLarge = false;
};

bool isDateFormatCode(const QString& code)
{
    QString plain;
    bool quoted = false;
    bool bracket = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (quoted) {
            quoted = ch != u'"';
        } else if (bracket) {
            bracket = ch != u']';
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == u'[') {
            bracket = true;
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i;  // the next character is shown as it stands
        } else {
            plain += ch.toLower();
        }
    }
    if (plain.contains(u'y') || plain.contains(u'd'))
        return true;
    // m alone is a month; beside h or s it is minutes.
    return plain.contains(u'm') && !plain.contains(u'h') && !plain.contains(u's');
}

bool isBuiltinDateFormat(int id)
{
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

// Column index (0 = A) of a reference such as "AB12"; -1 when it has no letters.
int columnOf(QStringView ref)
{
    int col = 0;
    int letters = 0;
    for (const QChar ch : ref) {
        const char16_t u = ch.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        col = col * 26 + (u - u'A' + 1);
        if (++letters > 3)
            return -1;
    }
    return letters == 0 ? -1 : col - 1;
}

int rowOf(QStringView ref)
{
    int i = 0;
    while (i < ref.size() && ref[i].isLetter())
        ++i;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    return ok ? r : 0;
}

class XlsxFile {
public:
    explicit XlsxFile(const QString& path) : m_path(path)
    {
        int error = 0;
        m_zip.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
        if (!m_zip)
            throw damaged(path);
        loadWorkbook();
    }

    QStringList sheetNames() const
    {
        QStringList names;
        for (const Sheet& s : m_sheets)
            names << s.name;
        return names;
    }

    void read(const QString& sheet, const RowVisitor& visit)
    {
        const Sheet* target = nullptr;
        for (const Sheet& s : m_sheets)
            if (!target && sameSheet(s.name, sheet))
                target = &s;
        if (!target)
            throw noSheet(sheet);
        const auto rel = m_relations.constFind(target->relation);
        if (rel == m_relations.constEnd())
            throw damaged(m_path);
        loadStyles();
        loadStrings();
        readSheet(rel.value(), visit);
    }

private:
    struct Sheet {
        QString name;
        QString relation;
    };

    std::unique_ptr<ZipPart> part(const QString& name, qint64 limit, bool required = true) const
    {
        const QByteArray n = name.toUtf8();
        zip_int64_t index = zip_name_locate(m_zip.get(), n.constData(), 0);
        if (index < 0)
            index = zip_name_locate(m_zip.get(), n.constData(), ZIP_FL_NOCASE);
        if (index < 0) {
            if (required)
                throw damaged(m_path);
            return nullptr;
        }
        zip_file_t* f = zip_fopen_index(m_zip.get(), zip_uint64_t(index), 0);
        if (!f)
            throw damaged(m_path);
        return std::make_unique<ZipPart>(f, limit);
    }

    void finish(const QXmlStreamReader& xml, const ZipPart& p) const
    {
        if (p.tooLarge())
            throw WorkbookError(QStringLiteral("Excel文件太大，无法读取：") + nativePath(m_path));
        if (p.failed() || xml.hasError())
            throw damaged(m_path);
    }

    // A target of a relationship, as a name in the package.
    static QString resolve(const QString& baseDir, const QString& target)
    {
        QString t = target;
        t.replace(u'\\', u'/');
        const QString joined = t.startsWith(u'/') ? t.mid(1) : baseDir + t;
        return QDir::cleanPath(joined);
    }

    // Id -> target of a .rels part; types ending in a name fill typed.
    QHash<QString, QString> relations(const QString& relsName, const QString& baseDir, bool required,
                                      QHash<QString, QString>* byType = nullptr) const
    {
        QHash<QString, QString> out;
        std::unique_ptr<ZipPart> p = part(relsName, kMaxPartBytes, required);
        if (!p)
            return out;
        QXmlStreamReader xml(p.get());
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (a.value(QLatin1String("TargetMode")) == u"External")
                continue;
            const QString target = resolve(baseDir, a.value(QLatin1String("Target")).toString());
            out.insert(a.value(QLatin1String("Id")).toString(), target);
            if (byType) {
                const QString type = a.value(QLatin1String("Type")).toString();
                byType->insert(type.mid(type.lastIndexOf(u'/') + 1), target);
            }
        }
        finish(xml, *p);
        return out;
    }

    void loadWorkbook()
    {
        QHash<QString, QString> rootTypes;
        relations(QStringLiteral("_rels/.rels"), QString(), false, &rootTypes);
        const QString workbook = rootTypes.value(QStringLiteral("officeDocument"), QStringLiteral("xl/workbook.xml"));
        const int slash = workbook.lastIndexOf(u'/');
        const QString dir = slash < 0 ? QString() : workbook.left(slash + 1);
        const QString rels = dir + QStringLiteral("_rels/") + workbook.mid(slash + 1) + QStringLiteral(".rels");
        QHash<QString, QString> types;
        m_relations = relations(rels, dir, true, &types);
        m_stringsPart = types.value(QStringLiteral("sharedStrings"));
        m_stylesPart = types.value(QStringLiteral("styles"));

        std::unique_ptr<ZipPart> p = part(workbook, kMaxPartBytes);
        QXmlStreamReader xml(p.get());
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"workbookPr") {
                const QStringView v = xml.attributes().value(QLatin1String("date1904"));
                m_date1904 = v == u"1" || v == u"true";
            } else if (xml.name() == u"sheet") {
                Sheet s;
                for (const QXmlStreamAttribute& a : xml.attributes()) {
                    if (a.name() == u"name")
                        s.name = a.value().toString();
                    else if (a.name() == u"id" && !a.namespaceUri().isEmpty())
                        s.relation = a.value().toString();
                }
                m_sheets << s;
            }
        }
        finish(xml, *p);
    }

    void loadStyles()
    {
        if (m_stylesPart.isEmpty())
            return;
        std::unique_ptr<ZipPart> p = part(m_stylesPart, kMaxPartBytes, false);
        if (!p)
            return;
        QHash<int, bool> custom;
        QXmlStreamReader xml(p.get());
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType t = xml.readNext();
            if (t == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
                inCellXfs = false;
            if (t != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == u"numFmt") {
                custom.insert(a.value(QLatin1String("numFmtId")).toInt(), isDateFormatCode(a.value(QLatin1String("formatCode")).toString()));
            } else if (xml.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == u"xf") {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                m_dateStyles << (custom.contains(id) ? custom.value(id) : isBuiltinDateFormat(id));
            }
        }
        finish(xml, *p);
    }

    // The text of an <si> or <is> element the reader stands on; phonetic runs left out.
    static QString itemText(QXmlStreamReader& xml)
    {
        const QString end = xml.name().toString();
        QString text;
        int phonetic = 0;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType t = xml.readNext();
            if (t == QXmlStreamReader::StartElement) {
                if (xml.name() == u"rPh")
                    ++phonetic;
                else if (xml.name() == u"t" && phonetic == 0)
                    text += xml.readElementText(QXmlStreamReader::SkipChildElements);
            } else if (t == QXmlStreamReader::EndElement) {
                if (xml.name() == u"rPh")
                    --phonetic;
                else if (xml.name() == end)
                    break;
            }
        }
        return text;
    }

    void loadStrings()
    {
        if (m_stringsPart.isEmpty())
            return;
        std::unique_ptr<ZipPart> p = part(m_stringsPart, kMaxStringsBytes, false);
        if (!p)
            return;
        QXmlStreamReader xml(p.get());
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
                m_strings << itemText(xml);
        }
        finish(xml, *p);
    }

    Cell valueOf(const QString& type, int style, const QString& v, const QString& inlineText, bool hasInline) const
    {
        Cell c;
        if (type == u"inlineStr" || (hasInline && v.isEmpty())) {
            c.kind = Cell::Text;
            c.text = inlineText;
            return c;
        }
        if (v.isEmpty())
            return c;
        if (type == u"s") {
            bool ok = false;
            const int i = v.trimmed().toInt(&ok);
            if (!ok || i < 0 || i >= m_strings.size())
                throw damaged(m_path);
            c.kind = Cell::Text;
            c.text = m_strings[i];
        } else if (type == u"str") {
            c.kind = Cell::Text;
            c.text = v;
        } else if (type == u"b") {
            c.kind = Cell::Bool;
            c.number = (v.trimmed() == u"1" || v.trimmed().compare(u"true", Qt::CaseInsensitive) == 0) ? 1 : 0;
        } else if (type == u"e") {
            c.kind = Cell::ErrorValue;
            c.text = v.trimmed();
        } else if (type == u"d") {
            QDateTime d = QDateTime::fromString(v.trimmed(), Qt::ISODate);
            if (!d.isValid())
                d = QDateTime(QDate::fromString(v.trimmed(), Qt::ISODate), QTime(0, 0));
            if (!d.isValid())
                throw damaged(m_path);
            c.kind = Cell::Date;
            c.date = QDateTime(d.date(), d.time());
        } else {
            bool ok = false;
            const double n = v.trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(n))
                throw damaged(m_path);
            c.kind = Cell::Number;
            c.number = n;
            if (style >= 0 && style < m_dateStyles.size() && m_dateStyles[style]) {
                const QDateTime d = SerialToDateTime(n, m_date1904);
                if (d.isValid()) {
                    c.kind = Cell::Date;
                    c.date = d;
                }
            }
        }
        return c;
    }

    void readSheet(const QString& name, const RowVisitor& visit)
    {
        std::unique_ptr<ZipPart> p = part(name, kMaxSheetBytes);
        QXmlStreamReader xml(p.get());
        RowEmitter out(visit);
        QVector<Cell> cells;
        int rowNumber = 0;
        int lastRow = 0;
        int column = -1;
        bool inRow = false;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType t = xml.readNext();
            if (t == QXmlStreamReader::EndElement && xml.name() == u"row" && inRow) {
                out.row(rowNumber, cells);
                inRow = false;
                continue;
            }
            if (t != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"row") {
                const QStringView r = xml.attributes().value(QLatin1String("r"));
                rowNumber = r.isEmpty() ? lastRow + 1 : r.toInt();
                if (rowNumber <= lastRow || rowNumber > kMaxRow)
                    throw damaged(m_path);
                lastRow = rowNumber;
                cells.clear();
                column = -1;
                inRow = true;
            } else if (xml.name() == u"c" && inRow) {
                const QXmlStreamAttributes a = xml.attributes();
                const QStringView ref = a.value(QLatin1String("r"));
                const int col = ref.isEmpty() ? column + 1 : columnOf(ref);
                if (col < 0 || col >= kMaxColumn || (!ref.isEmpty() && rowOf(ref) != rowNumber))
                    throw damaged(m_path);
                column = col;
                const QString type = a.value(QLatin1String("t")).toString();
                const int style = a.value(QLatin1String("s")).isEmpty() ? -1 : a.value(QLatin1String("s")).toInt();
                QString v;
                QString inlineText;
                bool hasInline = false;
                while (!xml.atEnd()) {
                    const QXmlStreamReader::TokenType ct = xml.readNext();
                    if (ct == QXmlStreamReader::EndElement && xml.name() == u"c")
                        break;
                    if (ct != QXmlStreamReader::StartElement)
                        continue;
                    if (xml.name() == u"v") {
                        v = xml.readElementText(QXmlStreamReader::SkipChildElements);
                    } else if (xml.name() == u"is") {
                        hasInline = true;
                        inlineText = itemText(xml);
                    } else {
                        xml.skipCurrentElement();  // <f> formulas: their stored result is <v>
                    }
                }
                const Cell c = valueOf(type, style, v, inlineText, hasInline);
                if (c.kind != Cell::Empty) {
                    if (cells.size() <= col)
                        cells.resize(col + 1);
                    cells[col] = c;
                }
            }
        }
        finish(xml, *p);
    }

    QString m_path;
    std::unique_ptr<zip_t, ZipCloser> m_zip;
    QVector<Sheet> m_sheets;
    QHash<QString, QString> m_relations;
    QString m_stringsPart;
    QString m_stylesPart;
    QStringList m_strings;
    QVector<bool> m_dateStyles;
    bool m_date1904 = false;
};

}  // namespace

bool Cell::blank() const
{
    switch (kind) {
    case Empty:
        return true;
    case Text:
        return text.trimmed().isEmpty();
    default:
        return false;
    }
}

WorkbookFormat DetectWorkbookFormat(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return WorkbookFormat::Unknown;
    const QByteArray head = f.read(8);
    static const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (head == ole)
        return WorkbookFormat::Xls;
    if (head.startsWith("PK\x03\x04"))
        return WorkbookFormat::Xlsx;
    return WorkbookFormat::Unknown;
}

QStringList WorkbookSheetNames(const QString& path)
{
    checkFile(path);
    if (DetectWorkbookFormat(path) == WorkbookFormat::Xls)
        return xlsSheetNames(path);
    return XlsxFile(path).sheetNames();
}

void ReadWorkbookSheet(const QString& path, const QString& sheet, const RowVisitor& visit)
{
    checkFile(path);
    if (DetectWorkbookFormat(path) == WorkbookFormat::Xls) {
        readXls(path, sheet, visit);
        return;
    }
    XlsxFile(path).read(sheet, visit);
}

QDateTime SerialToDateTime(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return {};
    const double whole = std::floor(serial);
    const qint64 seconds = std::llround((serial - whole) * 86400.0);
    QDate day;
    if (date1904) {
        day = QDate(1904, 1, 1).addDays(qint64(whole));
    } else {
        if (whole < 1)
            return {};
        // Serials before the missing 1900-02-29 count from 1899-12-31.
        day = whole < 60 ? QDate(1899, 12, 31).addDays(qint64(whole))
                         : QDate(1899, 12, 30).addDays(qint64(whole) - (whole == 60 ? 1 : 0));
    }
    if (!day.isValid() || day.year() > 9999)
        return {};
    return QDateTime(day, QTime(0, 0)).addSecs(seconds);
}

}  // namespace syt::admin
