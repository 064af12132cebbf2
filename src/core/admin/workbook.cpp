/*
 * Reads one worksheet of an .xls or .xlsx workbook and hands its rows, and then its merged ranges,
 * to visitors; it can also list the sheet names. For .xls, a forked child runs FreeXL and the
 * workbook-record reader and streams tagged records through a pipe, which XlsChild reads against a
 * deadline and readXls turns into Cells. For .xlsx, XlsxFile opens the zip package, resolves the
 * relationships, loads styles and shared strings, and then streams the sheet XML through ZipPart,
 * which limits bytes, text runs and cancellation. Both paths pass rows through RowEmitter, which
 * enforces the row and cell limits, while WorkbookRead::hold counts the memory kept. A number
 * becomes a Date through SerialToDateTime when its number format shows a day.
 */
#include "core/admin/workbook.h"

#include "core/admin/xlsrecords.h"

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
// Columns are 0-based, so a valid column is below 16384. Rows are compared 1-based against kMaxRow
// in the .xlsx path and 0-based in the .xls path.
constexpr int kMaxColumn = 16384;
// Decompressed sizes read from an .xlsx: the sheet is streamed (WorkbookLimits::sheetBytes),
// the other parts are held.
constexpr qint64 kMaxStringsBytes = qint64(512) << 20;
// Caps the relationships, workbook and styles parts. In the .xls path it also caps any name or
// format code that XlsChild::text accepts.
constexpr qint64 kMaxPartBytes = qint64(64) << 20;

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Every malformed or unreadable structure in either format ends in this single message, which
// carries the native path.
WorkbookError damaged(const QString& path)
{
    return WorkbookError(QStringLiteral("Excel文件已损坏，无法读取：") + nativePath(path));
}

WorkbookError noSheet(const QString& sheet)
{
    return WorkbookError(QStringLiteral("Excel文件中没有名为“") + sheet + QStringLiteral("”的工作表"));
}

// Names match after trimming and ignoring case, so " Sheet1" finds "sheet1". The .xls child
// compares its own folded names instead.
bool sameSheet(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The column's letters as the sheet shows them (0: A, 16383: XFD).
QString columnLetters(int column)
{
    // Bijective base 26. For column 27, n=28 gives (27 % 26)=1, which is 'B'; then n=1 gives 'A'.
    // The result is "AB".
    QString s;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        s.prepend(QChar(u'A' + (n - 1) % 26));
    return s;
}

WorkbookLimitError tooManyRows(int limit)
{
    // The header row is not counted. RowEmitter compares number - 1 with the limit.
    return WorkbookLimitError(QStringLiteral("工作表超过%1行（导入的上限，第1行的列标题不算），请分成几个文件导入").arg(limit));
}

WorkbookLimitError tooManyCells(qint64 limit)
{
    return WorkbookLimitError(QStringLiteral("工作表的单元格超过%1个（导入的上限）").arg(limit));
}

// row 0: a text of the workbook's shared list, whose cell is not known yet.
WorkbookLimitError textTooLong(int limit, int row = 0, int column = 0)
{
    // Row 0 leaves the cell position out of the message.
    QString where;
    if (row > 0)
        where = QStringLiteral("：第%1行第%2列").arg(row).arg(columnLetters(column));
    return WorkbookLimitError(QStringLiteral("单元格的文字超过%1个字符（导入的上限）").arg(limit) + where);
}

void checkText(const QString& text, const WorkbookRead& read, int row = 0, int column = 0)
{
    // cellChars counts UTF-16 units, because QString::size is used.
    if (text.size() > read.limits().cellChars)
        throw textTooLong(read.limits().cellChars, row, column);
}

void checkFile(const QString& path)
{
    // Runs before both public entry points. It throws for a missing path, a path that is not a
    // regular file, or a head that DetectWorkbookFormat does not recognise.
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        throw WorkbookError(QStringLiteral("找不到文件：") + nativePath(path));
    if (DetectWorkbookFormat(path) == WorkbookFormat::Unknown)
        throw WorkbookError(QStringLiteral("不是Excel工作簿(.xls或.xlsx)，无法读取：") + nativePath(path));
}

// Rows are handed on from row 1 to the last row with a value: blank rows wait until a
// later row has one. Counts the cells read and keeps the bounds on rows and cells.
class RowEmitter {
public:
    // Only references are kept, so the visitor and the read must outlive the emitter.
    RowEmitter(const RowVisitor& visit, WorkbookRead& read) : m_visit(visit), m_read(read) {}
    // More cells read, empty or not (a merged range: every cell it covers).
    void cell(qint64 count = 1)
    {
        // Counts every cell read, empty ones and merged areas included, so a sheet of many empty
        // cells still reaches the limit.
        m_cells += count;
        if (m_cells > m_read.limits().cells)
            throw tooManyCells(m_read.limits().cells);
    }
    void row(int number, const QVector<RowCell>& cells)
    {
        // Cancellation is checked once for each row handed in, blank or not.
        m_read.checkCancelled();
        bool any = false;
        for (const RowCell& c : cells)
            any = any || !c.cell.blank();
        // A row of only empty or whitespace text is held back. If a later row has a value, the
        // held-back row reaches the visitor with no cells; trailing blank rows never reach it.
        if (!any)
            return;
        // With a row limit of 1000, row 1001 passes because it is the 1000th data row, and row
        // 1002 throws.
        if (number - 1 > m_read.limits().rows)
            throw tooManyRows(m_read.limits().rows);
        static const QVector<RowCell> none;
        // Fills the gap. If row 3 was emitted last and row 7 arrives, rows 4, 5 and 6 are visited
        // first with no cells.
        for (int k = m_emitted + 1; k < number; ++k)
            m_visit(k, none);
        m_visit(number, cells);
        m_emitted = number;
    }

private:
    const RowVisitor& m_visit;
    WorkbookRead& m_read;
    int m_emitted = 0;
    qint64 m_cells = 0;
};

// Quoted literals, bracketed sections and escaped characters are dropped before looking for y, d
// or m. So "[Red]0.00" stays a number although "Red" contains a d, while "yyyy-mm-dd" shows a day.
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
            // '\\', '_' and '*' each take the following character as their argument, so that
            // character is skipped.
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
    // Built-in number format ids in these ranges are taken to show a day. Ids outside them, such
    // as 18 to 21, stay numbers.
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

// ---------------------------------------------------------------- .xls
//
// FreeXL is not safe on damaged files (a crafted workbook can make it free a wild pointer),
// so it runs in a child process of its own, limited in memory and time, which hands the
// sheet names and cells back through a pipe. A child that dies or stalls means a damaged
// file; the program itself never runs FreeXL on a workbook.

constexpr qint64 kXlsChildMemory = qint64(2) << 30;
// The deadline is set once in the XlsChild constructor and covers the whole read, not each single
// fill.
constexpr int kXlsChildSeconds = 120;

// Pipe protocol: a tag byte, then fixed-width fields in host byte order, and texts as a u32 length
// followed by bytes the parent decodes as UTF-8. Sheet names come first. When a sheet is asked
// for, the date mode, formats, row count, cells in row order and merges follow. RecEnd or RecError
// closes the stream.
enum XlsRecord : char {
    RecName = 'S',      // a sheet name
    RecDateMode = 'D',  // u8: 1 in a workbook of the 1904 date system
    RecFormat = 'F',    // a number format of the workbook: id u16, code
    RecRows = 'R',      // the sheet's row count u32, before its cells
    RecCell = 'C',      // row u32, column u16, type u8, value
    RecMerge = 'M',     // a merged range: first and last row u32, first and last column u16
    RecError = 'E',     // one of XlsFailure
    RecEnd = 'Z',
};
// The byte that follows RecError; failXls turns it into a message.
enum XlsFailure : char { FailDamaged = 1, FailPassword = 2, FailNoSheet = 3, FailOldFormat = 4 };
// Cell types of the workbook's own records (xlsrecords.h), beside FreeXL's FREEXL_CELL_*.
enum XlsRecordCell : unsigned char {
    // The switch in xlsCell mixes these with FreeXL's cell types, so the values must stay distinct
    // from those.
    CellBool = 1,       // u8 1 or 0
    CellError = 2,      // u8 the error's code
    CellFormatted = 3,  // a formula's number: double, the id u16 of its number format
};

// The child's side: buffered writes to the pipe, nothing of Qt.
class ChildWriter {
public:
    // Writes raw bytes with ::write and no Qt, because it runs in the forked child.
    explicit ChildWriter(int fd) : m_fd(fd) {}
    void put(const void* data, size_t n)
    {
        const char* p = static_cast<const char*>(data);
        m_buf.insert(m_buf.end(), p, p + n);
        // Output is gathered into chunks of about 64 KiB before writing.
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
        // A null text is written as length 0.
        const uint32_t n = t ? uint32_t(std::strlen(t)) : 0;
        value(n);
        put(t, n);
    }
    void text(const std::string& t)
    {
        value(uint32_t(t.size()));
        put(t.data(), t.size());
    }
    // Loops over partial writes and retries on EINTR. Any other failure ends the child with status
    // 1, and the parent sees the pipe close before RecEnd, which it reports as damage.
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
    // _exit skips atexit handlers and static destructors that the fork copied from the parent
    // program.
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

// Trims surrounding whitespace and lowercases byte by byte with <cctype>. Both the asked name and
// each workbook name pass through it, so they compare the same way.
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
    // The first field of statm is the program's size in pages. With 50000 pages of 4096 bytes, the
    // limit is about 195 MiB plus kXlsChildMemory, since RLIMIT_AS counts the whole address space
    // the fork inherits.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const qint64 pages = statm.readLine().split(' ').value(0).toLongLong(&ok);
    if (!ok || pages <= 0)
        return 0;
    return rlim_t(pages * ::sysconf(_SC_PAGESIZE) + kXlsChildMemory);
}

// The whole file, for the records FreeXL does not read; false when it cannot be read.
bool wholeFile(const char* path, std::vector<unsigned char>& out)
{
    // The raw file is read again here because ReadSheetRecords parses it itself, independently of
    // FreeXL's handle.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    for (;;) {
        unsigned char buf[65536];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            // True only on end of file; a read error gives false.
            return n == 0;
        }
        out.insert(out.end(), buf, buf + n);
    }
}

// Writes a cell from the workbook's own records. A number goes as CellFormatted with its format
// id, text under FreeXL's text type, and bool and error as their tag plus a code byte.
void putRecordCell(ChildWriter& out, const xls::RecordCell& c)
{
    out.value(RecCell);
    out.value(uint32_t(c.row));
    out.value(uint16_t(c.column));
    switch (c.kind) {
    case xls::RecordCell::Number:
        out.value(CellFormatted);
        out.value(c.number);
        out.value(c.format);
        break;
    case xls::RecordCell::Text:
        out.value(static_cast<unsigned char>(FREEXL_CELL_TEXT));
        out.text(c.text);
        break;
    case xls::RecordCell::Bool:
    case xls::RecordCell::Error:
        out.value(c.kind == xls::RecordCell::Bool ? CellBool : CellError);
        out.value(c.code);
        break;
    }
}

// FreeXL reads no formula cell, and a boolean or error cell as a number; those cells and
// the merged ranges come from the workbook's records (xlsrecords.h) instead.
[[noreturn]] void xlsChild(int fd, const char* path, const std::string* sheet, rlim_t memoryLimit)
{
    // Soft and hard limits are equal, so an allocation beyond the limit fails in the child only. A
    // crash there reaches the parent as a closed pipe.
    if (memoryLimit > 0) {
        const rlimit memory{memoryLimit, memoryLimit};
        setrlimit(RLIMIT_AS, &memory);
    }
    ChildWriter out(fd);
    const void* h = nullptr;
    // Every failure in the child is sent as RecError and ends the process, so the parent never has
    // to guess.
    if (freexl_open(path, &h) != FREEXL_OK || !h)
        out.finish(RecError, FailDamaged);
    unsigned int protection = 0;
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK && protection == FREEXL_BIFF_OBFUSCATED)
        out.finish(RecError, FailPassword);
    unsigned int count = 0;
    // Sheet indexes are passed to FreeXL as unsigned short, hence the 65535 bound.
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count > 65535)
        out.finish(RecError, FailDamaged);
    int index = -1;
    std::string chosen;
    // Every name is written even when a sheet is asked for, and readXls skips them. The first name
    // that matches wins.
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(h, static_cast<unsigned short>(i), &name) != FREEXL_OK || !name)
            out.finish(RecError, FailDamaged);
        out.value(RecName);
        out.text(name);
        if (sheet && index < 0 && asciiFolded(name) == *sheet) {
            index = int(i);
            chosen = name;
        }
    }
    // Listing mode ends after the names.
    if (!sheet)
        out.finish(RecEnd);
    if (index < 0)
        out.finish(RecError, FailNoSheet);
    unsigned int rows = 0;
    unsigned short columns = 0;
    // A sheet claiming more rows than kMaxRow is treated as damaged.
    if (freexl_select_active_worksheet(h, static_cast<unsigned short>(index)) != FREEXL_OK ||
        freexl_worksheet_dimensions(h, &rows, &columns) != FREEXL_OK || rows > unsigned(kMaxRow))
        out.finish(RecError, FailDamaged);
    // chosen keeps the sheet name unfolded, as the record reader looks it up by that name.
    xls::SheetRecords records;
    {
        std::vector<unsigned char> file;
        if (!wholeFile(path, file))
            out.finish(RecError, FailDamaged);
        // finish never returns, so these cases cannot fall through.
        switch (xls::ReadSheetRecords(file, chosen, records)) {
        case xls::RecordsResult::Read:
            break;
        case xls::RecordsResult::Encrypted:
            out.finish(RecError, FailPassword);
        case xls::RecordsResult::OldFormat:
            out.finish(RecError, FailOldFormat);
        case xls::RecordsResult::Damaged:
            out.finish(RecError, FailDamaged);
        }
    }
    out.value(RecDateMode);
    out.value(static_cast<unsigned char>(records.date1904 ? 1 : 0));
    for (const auto& [id, code] : records.formats) {
        out.value(RecFormat);
        out.value(id);
        out.text(code);
    }
    const std::vector<xls::RecordCell>& own = records.cells;
    // Assumes own is sorted by row and column, which the merge below relies on. If FreeXL reports
    // 10 rows and own ends at row 14, 15 rows are sent.
    const unsigned int allRows = own.empty() ? rows : std::max(rows, own.back().row + 1);
    out.value(RecRows);
    out.value(uint32_t(allRows));
    size_t next = 0;  // the first of own not yet written
    // Merges both sources by row and column. Own cells before column c go first, and an own cell
    // at c replaces FreeXL's. Own cells past FreeXL's columns, or in rows FreeXL does not report,
    // go in the trailing loop.
    for (unsigned int r = 0; r < allRows; ++r) {
        for (unsigned short c = 0; r < rows && c < columns; ++c) {
            for (; next < own.size() && own[next].row == r && own[next].column < c; ++next)
                putRecordCell(out, own[next]);
            if (next < own.size() && own[next].row == r && own[next].column == c) {
                putRecordCell(out, own[next++]);
                continue;
            }
            FreeXL_CellValue v{};
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                out.finish(RecError, FailDamaged);
            // Empty cells are not sent at all.
            if (v.type == FREEXL_CELL_NULL)
                continue;
            out.value(RecCell);
            out.value(uint32_t(r));
            out.value(uint16_t(c));
            out.value(v.type);
            // Integers go as int32 and doubles as double. Every other FreeXL type, text, date,
            // datetime and time, goes as its text.
            if (v.type == FREEXL_CELL_INT)
                out.value(int32_t(v.value.int_value));
            else if (v.type == FREEXL_CELL_DOUBLE)
                out.value(v.value.double_value);
            else
                out.text(v.value.text_value);
        }
        for (; next < own.size() && own[next].row == r; ++next)
            putRecordCell(out, own[next]);
    }
    // Merges come after all cells, so readXls reports them only after the last row.
    for (const xls::MergedArea& m : records.merged) {
        out.value(RecMerge);
        out.value(m.firstRow);
        out.value(m.lastRow);
        out.value(m.firstColumn);
        out.value(m.lastColumn);
    }
    out.finish(RecEnd);
}

// The parent's side: the child's records as they come, within the time allowed.
class XlsChild {
public:
    // A null sheet means names only. A null read means no cancellation checks during fill.
    XlsChild(const QString& path, const QString* sheet, const WorkbookRead* read = nullptr) : m_path(path), m_read(read)
    {
        // Everything the child needs is made before the fork.
        const QByteArray file = QFile::encodeName(path);
        const std::string folded = sheet ? asciiFolded(sheet->toStdString()) : std::string();
        const rlim_t memoryLimit = childMemoryLimit();
        int fds[2];
        // Both ends are close-on-exec, so no program the process starts later inherits the pipe.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw WorkbookError(QStringLiteral("无法读取Excel文件：") + nativePath(path));
        m_pid = ::fork();
        if (m_pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            throw WorkbookError(QStringLiteral("无法读取Excel文件：") + nativePath(path));
        }
        // The child never returns from xlsChild, so the parent code below runs only in the parent.
        if (m_pid == 0) {
            ::close(fds[0]);
            xlsChild(fds[1], file.constData(), sheet ? &folded : nullptr, memoryLimit);
        }
        ::close(fds[1]);
        // Once the parent has closed the write end, the child's exit shows up as end of file on
        // m_fd.
        m_fd = fds[0];
        m_deadline.setRemainingTime(kXlsChildSeconds * 1000);
    }
    // Closing the read end first also ends a child blocked in a write. SIGKILL and waitpid then
    // make sure no child process outlives the reader, whether it finished or not.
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

    const QString& path() const { return m_path; }
    char record() { return byte(); }
    template <class V>
    V value()
    {
        V v;
        read(&v, sizeof v);
        return v;
    }
    // A text of at most maxBytes; longer ones throw what tooLong makes, before reading it.
    template <class TooLong>
    QString text(uint32_t maxBytes, TooLong tooLong)
    {
        // The length is checked before anything is allocated, so a huge length costs nothing.
        const uint32_t n = value<uint32_t>();
        if (n > maxBytes)
            throw tooLong();
        QByteArray b(int(n), Qt::Uninitialized);
        read(b.data(), n);
        return QString::fromUtf8(b);
    }
    QString text()
    {
        // Names and format codes may be up to kMaxPartBytes; anything longer is damage.
        return text(uint32_t(kMaxPartBytes), [this] { return damaged(m_path); });
    }

private:
    char byte()
    {
        char c = 0;
        read(&c, 1);
        return c;
    }
    // Blocks until all n bytes arrive, refilling the buffer as often as needed.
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
    // Polls in slices of at most 100 ms so that cancellation is noticed between them. A 120 s
    // deadline allows about 1200 silent slices before the read counts as damaged.
    void fill()
    {
        for (;;) {
            const qint64 left = m_deadline.remainingTime();
            if (left == 0)
                throw damaged(m_path);  // a child that stalls is killed by the destructor
            if (m_read)
                m_read->checkCancelled();  // the destructor stops the child
            pollfd pfd{m_fd, POLLIN, 0};
            const int ready = ::poll(&pfd, 1, int(std::min<qint64>(left, 100)));
            if (ready < 0 && errno != EINTR)
                throw damaged(m_path);
            // A timed-out slice or EINTR simply tries again.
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
    const WorkbookRead* m_read;
    pid_t m_pid = -1;
    int m_fd = -1;
    QDeadlineTimer m_deadline;
    char m_buf[65536];
    size_t m_pos = 0;
    size_t m_end = 0;
};

// Unknown failure bytes fall through to the damaged message.
[[noreturn]] void failXls(char failure, const QString& path, const QString& sheet)
{
    if (failure == FailPassword)
        throw WorkbookError(QStringLiteral("Excel文件有密码保护，无法读取：") + nativePath(path));
    if (failure == FailNoSheet)
        throw noSheet(sheet);
    if (failure == FailOldFormat)
        throw WorkbookError(QStringLiteral("Excel文件是Excel 95或更早的格式，其中的公式、逻辑值和错误值无法读取，"
                                           "请在表格程序中另存为Excel 97-2003(.xls)或.xlsx后再导入：") +
                            nativePath(path));
    throw damaged(path);
}

// No WorkbookRead is passed, so listing names neither checks cancellation nor counts memory. Any
// tag other than a name, an end or an error is damage.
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

// What the child said of the workbook before the sheet's cells.
struct XlsWorkbook {
    bool date1904 = false;
    // Entries take precedence over isBuiltinDateFormat for the same id.
    QHash<int, bool> customDates;  // the workbook's own number formats: whether each shows a day
};

// Consumes exactly the fields the child wrote after the type byte; reading more or less would
// desynchronise the stream.
Cell xlsCell(XlsChild& child, unsigned char type, const XlsWorkbook& book, const WorkbookRead& read, int row, int column)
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
        // A non-finite FreeXL double becomes an empty cell, while the same value in a
        // CellFormatted cell is treated as damage.
        if (!std::isfinite(c.number))
            c = Cell();
        return c;
    case CellBool:
        c.kind = Cell::Bool;
        c.number = child.value<unsigned char>() ? 1 : 0;
        return c;
    case CellError:
        c.kind = Cell::ErrorValue;
        c.text = QString::fromLatin1(xls::ErrorCodeText(child.value<unsigned char>()));
        return c;
    case CellFormatted: {
        c.kind = Cell::Number;
        c.number = child.value<double>();
        const int format = child.value<uint16_t>();
        if (!std::isfinite(c.number))
            throw damaged(child.path());
        // A custom format always wins. Id 14 with no custom entry shows a day; a custom 164 coded
        // "0.00" does not.
        const bool day = book.customDates.contains(format) ? book.customDates.value(format) : isBuiltinDateFormat(format);
        // An out-of-range serial gives an invalid QDateTime, and the cell stays a Number.
        const QDateTime d = day ? SerialToDateTime(c.number, book.date1904) : QDateTime();
        if (d.isValid()) {
            c.kind = Cell::Date;
            c.date = d;
        }
        return c;
    }
    default:
        break;
    }
    // A UTF-16 unit takes at most three bytes of UTF-8.
    const int limit = read.limits().cellChars;
    // With cellChars 32767, the byte bound is 98301. checkText then checks the decoded UTF-16
    // length.
    const QString t = child.text(uint32_t(limit) * 3, [&] { return textTooLong(limit, row, column); });
    checkText(t, read, row, column);
    // FreeXL gives dates as text and both forms are tried. A text that fits neither stays Text.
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

void readXls(const QString& path, const QString& sheet, const RowVisitor& visit, const MergeVisitor& merged,
             WorkbookRead& read)
{
    XlsChild child(path, &sheet, &read);
    RowEmitter out(visit, read);
    XlsWorkbook book;
    QVector<MergedRange> merges;
    QVector<RowCell> cells;
    // row is the 0-based row whose cells are being gathered; -1 means none yet. RowEmitter
    // receives it plus 1.
    int row = -1;
    qint64 rows = 0;
    for (;;) {
        const char r = child.record();
        if (r == RecName) {
            child.text();
            continue;
        }
        if (r == RecDateMode) {
            book.date1904 = child.value<unsigned char>() != 0;
            continue;
        }
        if (r == RecFormat) {
            const int id = child.value<uint16_t>();
            const QString code = child.text();
            // Each format kept costs 64 bytes plus two per character against the memory limit.
            read.hold(64 + 2 * code.size());
            book.customDates.insert(id, isDateFormatCode(code));
            continue;
        }
        if (r == RecRows) {
            rows = child.value<uint32_t>();
            continue;
        }
        if (r == RecMerge) {
            MergedRange m;
            // Rows arrive 0-based and are stored 1-based, as in the .xlsx path; columns stay
            // 0-based.
            m.firstRow = int(child.value<uint32_t>()) + 1;
            m.lastRow = int(child.value<uint32_t>()) + 1;
            m.firstColumn = child.value<uint16_t>();
            m.lastColumn = child.value<uint16_t>();
            // A merge counts its whole area toward the cell limit. A1:C4 adds 4 x 3 = 12.
            out.cell(qint64(m.lastRow - m.firstRow + 1) * (m.lastColumn - m.firstColumn + 1));
            read.hold(qint64(sizeof m));
            merges << m;
            continue;
        }
        if (r == RecError)
            failXls(child.value<char>(), path, sheet);
        if (r == RecEnd) {
            // The last gathered row has no following row to push it out.
            if (row >= 0)
                out.row(row + 1, cells);
            if (merged)
                for (const MergedRange& m : merges)
                    merged(m);
            return;
        }
        if (r != RecCell)
            throw damaged(path);
        const int cellRow = int(child.value<uint32_t>());
        const int column = child.value<uint16_t>();
        const unsigned char type = child.value<unsigned char>();
        // Rows must not go backwards. Positions beyond the sheet bounds are damage even from the
        // child.
        if (cellRow < row || cellRow >= kMaxRow || column >= kMaxColumn)
            throw damaged(path);
        if (cellRow != row) {
            if (row >= 0)
                out.row(row + 1, cells);
            cells.clear();
            row = cellRow;
            // Row 500 of 1000 shows 50%.
            read.setProgress(row, rows);
        }
        // Every cell record counts toward the limit, including those that turn out Empty.
        out.cell();
        Cell c = xlsCell(child, type, book, read, cellRow + 1, column);
        if (c.kind != Cell::Empty)
            cells.append({column, std::move(c)});
    }
}

// ---------------------------------------------------------------- .xlsx

struct ZipCloser {
    // zip_discard closes the archive without writing anything back.
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Bytes of the parts read so far and in all, for the read's progress.
struct PartsProgress {
    // Shared by the shared-strings and sheet parts. total is the sum of their declared sizes.
    qint64 done = 0;
    qint64 total = 0;
};

// One part of the package as a sequential device, so that the XML reader streams it. The
// data ends early, and stop() says why, on a read error, on more bytes than allowed, on a
// cancelled read, or on a stretch without markup longer than any text the bounds allow:
// the XML reader gathers a text or a tag whole, so a cell of a gigabyte never reaches it.
class ZipPart : public QIODevice {
public:
    enum Stop { Running, Failed, TooLarge, TextTooLong, Cancelled };
    ZipPart(zip_file_t* file, qint64 limit, WorkbookRead& read, PartsProgress* progress)
        : m_file(file), m_limit(limit), m_read(read), m_progress(progress)
    {
        // A character takes at most ten bytes, as a character reference (&#1114111;).
        m_runLimit = qint64(read.limits().cellChars) * 10 + 65536;
        // Opened at once, so QXmlStreamReader can read from it as soon as it is built.
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    Stop stop() const { return m_stop; }
    qint64 limit() const { return m_limit; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // After a stop, every read returns -1. The XML reader sees the data end, and finish
        // reports the reason.
        if (m_stop != Running)
            return -1;
        if (maxSize <= 0)
            return 0;
        if (m_read.cancelled())
            return halt(Cancelled);
        const zip_int64_t n = zip_fread(m_file.get(), data, zip_uint64_t(maxSize));
        if (n < 0)
            return halt(Failed);
        // Counts decompressed bytes, so the limit holds even when the declared size was wrong or
        // unknown.
        m_count += n;
        if (m_count > m_limit)
            return halt(TooLarge);
        const void* open = ::memrchr(data, '<', size_t(n));
        // A run of 100 followed by a 4096-byte chunk whose last '<' is at offset 4000 becomes 95.
        // A chunk with no '<' makes it 100 + 4096.
        m_run = open ? n - (static_cast<const char*>(open) - data) - 1 : m_run + n;
        if (m_run > m_runLimit)
            return halt(TextTooLong);
        // Only counted parts move the progress bar.
        if (m_progress) {
            m_progress->done += n;
            m_read.setProgress(m_progress->done, m_progress->total);
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 halt(Stop why)
    {
        m_stop = why;
        return -1;
    }

    // The zip file handle is owned here and closed with zip_fclose when the part is destroyed.
    std::unique_ptr<zip_file_t, ZipFileCloser> m_file;
    qint64 m_limit;
    WorkbookRead& m_read;
    PartsProgress* m_progress;
    qint64 m_runLimit = 0;
    qint64 m_count = 0;
    qint64 m_run = 0;  // bytes since the last '<'
    Stop m_stop = Running;
};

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
    // Skips letters and parses the rest. "AB12" gives 12, and "AB" gives 0 because the empty rest
    // fails to parse.
    int i = 0;
    while (i < ref.size() && ref[i].isLetter())
        ++i;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    return ok ? r : 0;
}

// A row's cells given out of order or twice, in column order; of a column given twice, the
// last cell counts.
void inColumnOrder(QVector<RowCell>& cells)
{
    // The stable sort keeps document order within a column, so the last cell given survives.
    // Columns 3, 1, 3 end as 1 and the second 3.
    std::stable_sort(cells.begin(), cells.end(), [](const RowCell& a, const RowCell& b) { return a.column < b.column; });
    QVector<RowCell> out;
    for (RowCell& c : cells) {
        if (!out.isEmpty() && out.last().column == c.column)
            out.last() = std::move(c);
        else
            out.append(std::move(c));
    }
    cells = std::move(out);
}

// Construction opens the package and lists the sheets. readRows must then load styles and strings
// before the sheet, because valueOf reads m_dateStyles and m_strings.
class XlsxFile {
public:
    XlsxFile(const QString& path, WorkbookRead& read) : m_path(path), m_read(read)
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

    void readRows(const QString& sheet, const RowVisitor& visit, const MergeVisitor& merged)
    {
        const Sheet* target = nullptr;
        // The first sheet that matches wins.
        for (const Sheet& s : m_sheets)
            if (!target && sameSheet(s.name, sheet))
                target = &s;
        if (!target)
            throw noSheet(sheet);
        // The sheet's relationship id must appear among the workbook's relationships.
        const auto rel = m_relations.constFind(target->relation);
        if (rel == m_relations.constEnd())
            throw damaged(m_path);
        m_progress.total = declaredSize(rel.value()) + (m_stringsPart.isEmpty() ? 0 : declaredSize(m_stringsPart));
        loadStyles();
        loadStrings();
        readSheet(rel.value(), visit, merged);
    }

private:
    struct Sheet {
        QString name;
        QString relation;
    };

    // An exact name is tried first, then a case-insensitive one.
    zip_int64_t locate(const QString& name) const
    {
        const QByteArray n = name.toUtf8();
        const zip_int64_t index = zip_name_locate(m_zip.get(), n.constData(), 0);
        return index >= 0 ? index : zip_name_locate(m_zip.get(), n.constData(), ZIP_FL_NOCASE);
    }

    // The unpacked size the package gives for a part (0 when unknown).
    qint64 declaredSize(const QString& name) const
    {
        zip_stat_t st;
        const zip_int64_t index = locate(name);
        if (index < 0 || zip_stat_index(m_zip.get(), zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return 0;
        // Capped at 2^62 so the qint64 stays positive.
        return qint64(std::min<zip_uint64_t>(st.size, zip_uint64_t(1) << 62));
    }

    // A part larger than limit by what the package says of it is refused before reading.
    std::unique_ptr<ZipPart> part(const QString& name, qint64 limit, bool required = true, bool counted = false)
    {
        const zip_int64_t index = locate(name);
        if (index < 0) {
            if (required)
                throw damaged(m_path);
            return nullptr;
        }
        // Refused early by declared size; ZipPart still counts the real bytes against the same
        // limit.
        if (declaredSize(name) > limit)
            throw tooLarge(limit);
        zip_file_t* f = zip_fopen_index(m_zip.get(), zip_uint64_t(index), 0);
        if (!f)
            throw damaged(m_path);
        return std::make_unique<ZipPart>(f, limit, m_read, counted ? &m_progress : nullptr);
    }

    static WorkbookLimitError tooLarge(qint64 limit)
    {
        // 64 MiB shows as "64MB".
        return WorkbookLimitError(QStringLiteral("Excel文件解压后超过%1MB（导入的上限）").arg(limit >> 20));
    }

    void finish(const QXmlStreamReader& xml, const ZipPart& p) const
    {
        // The device's stop reason comes first, because a stopped device also leaves the XML
        // reader in error.
        switch (p.stop()) {
        case ZipPart::Cancelled:
            throw ReadCancelled();
        case ZipPart::TooLarge:
            throw tooLarge(p.limit());
        case ZipPart::TextTooLong:
            throw textTooLong(m_read.limits().cellChars);
        case ZipPart::Failed:
            throw damaged(m_path);
        case ZipPart::Running:
            break;
        }
        if (xml.hasError())
            throw damaged(m_path);
    }

    // Reads up to the root element. A document type declaration, which no workbook part
    // has, is refused: its entities could make a few bytes of the file gigabytes of text.
    void toRoot(QXmlStreamReader& xml) const
    {
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType t = xml.readNext();
            if (t == QXmlStreamReader::DTD)
                throw damaged(m_path);
            if (t == QXmlStreamReader::StartElement)
                return;
        }
    }

    // A kept name or entry: its text and the slot it takes.
    void hold(const QString& text, qint64 slot = 64) { m_read.hold(slot + 2 * text.size()); }

    // A target of a relationship, as a name in the package.
    static QString resolve(const QString& baseDir, const QString& target)
    {
        // Backslashes become slashes, and a leading '/' is taken from the package root. With
        // baseDir "xl/", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", and
        // "/xl/styles.xml" gives "xl/styles.xml".
        QString t = target;
        t.replace(u'\\', u'/');
        const QString joined = t.startsWith(u'/') ? t.mid(1) : baseDir + t;
        return QDir::cleanPath(joined);
    }

    // Id -> target of a .rels part; types ending in a name fill typed.
    QHash<QString, QString> relations(const QString& relsName, const QString& baseDir, bool required,
                                      QHash<QString, QString>* byType = nullptr)
    {
        // External targets are skipped. byType is keyed by the last segment of the Type URI, such
        // as "sharedStrings"; a later relationship of the same type replaces an earlier one.
        QHash<QString, QString> out;
        std::unique_ptr<ZipPart> p = part(relsName, kMaxPartBytes, required);
        if (!p)
            return out;
        QXmlStreamReader xml(p.get());
        toRoot(xml);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (a.value(QLatin1String("TargetMode")) == u"External")
                continue;
            const QString target = resolve(baseDir, a.value(QLatin1String("Target")).toString());
            out.insert(a.value(QLatin1String("Id")).toString(), target);
            hold(target, 160);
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
        // The root relationships are optional, and the workbook part falls back to
        // xl/workbook.xml.
        relations(QStringLiteral("_rels/.rels"), QString(), false, &rootTypes);
        const QString workbook = rootTypes.value(QStringLiteral("officeDocument"), QStringLiteral("xl/workbook.xml"));
        const int slash = workbook.lastIndexOf(u'/');
        const QString dir = slash < 0 ? QString() : workbook.left(slash + 1);
        // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". These relationships are required.
        const QString rels = dir + QStringLiteral("_rels/") + workbook.mid(slash + 1) + QStringLiteral(".rels");
        QHash<QString, QString> types;
        m_relations = relations(rels, dir, true, &types);
        m_stringsPart = types.value(QStringLiteral("sharedStrings"));
        m_stylesPart = types.value(QStringLiteral("styles"));

        std::unique_ptr<ZipPart> p = part(workbook, kMaxPartBytes);
        QXmlStreamReader xml(p.get());
        toRoot(xml);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            // Only "1" or "true" switches on the 1904 date system.
            if (xml.name() == u"workbookPr") {
                const QStringView v = xml.attributes().value(QLatin1String("date1904"));
                m_date1904 = v == u"1" || v == u"true";
            } else if (xml.name() == u"sheet") {
                Sheet s;
                for (const QXmlStreamAttribute& a : xml.attributes()) {
                    // The relationship id comes from an id attribute that has a namespace; a plain
                    // id attribute is ignored.
                    if (a.name() == u"name")
                        s.name = a.value().toString();
                    else if (a.name() == u"id" && !a.namespaceUri().isEmpty())
                        s.relation = a.value().toString();
                }
                hold(s.name + s.relation);
                m_sheets << s;
            }
        }
        finish(xml, *p);
    }

    // Builds one flag per cellXfs entry, indexed like a cell's s attribute. Custom formats must
    // precede cellXfs to be seen, and xf entries outside cellXfs are ignored.
    void loadStyles()
    {
        if (m_stylesPart.isEmpty())
            return;
        std::unique_ptr<ZipPart> p = part(m_stylesPart, kMaxPartBytes, false);
        if (!p)
            return;
        QHash<int, bool> custom;
        QXmlStreamReader xml(p.get());
        toRoot(xml);
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType t = xml.readNext();
            // The end of cellXfs is checked before the start-element filter below, which would
            // otherwise skip it.
            if (t == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
                inCellXfs = false;
            if (t != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == u"numFmt") {
                m_read.hold(64);
                custom.insert(a.value(QLatin1String("numFmtId")).toInt(), isDateFormatCode(a.value(QLatin1String("formatCode")).toString()));
            } else if (xml.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == u"xf") {
                m_read.hold(1);
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                // An xf with numFmtId 14 and no custom entry gets true; a custom "yyyy/m/d" also
                // gets true.
                m_dateStyles << (custom.contains(id) ? custom.value(id) : isBuiltinDateFormat(id));
            }
        }
        finish(xml, *p);
    }

    // The text of an <si> or <is> element the reader stands on; phonetic runs left out.
    // Runs longer together than a cell may hold throw (row 0: a shared text).
    QString itemText(QXmlStreamReader& xml, int row = 0, int column = 0) const
    {
        // Stops at the end tag matching the opening si or is element. Text under rPh is skipped by
        // depth counting, and the length is checked after every run so an oversized total throws
        // early.
        const QString end = xml.name().toString();
        QString text;
        int phonetic = 0;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType t = xml.readNext();
            if (t == QXmlStreamReader::StartElement) {
                if (xml.name() == u"rPh")
                    ++phonetic;
                else if (xml.name() == u"t" && phonetic == 0) {
                    // readElementText consumes through the end of <t>, so the end-element branch
                    // never sees it.
                    text += xml.readElementText(QXmlStreamReader::SkipChildElements);
                    checkText(text, m_read, row, column);
                }
            } else if (t == QXmlStreamReader::EndElement) {
                if (xml.name() == u"rPh")
                    --phonetic;
                else if (xml.name() == end)
                    break;
            }
        }
        return text;
    }

    // The position in m_strings is the index that s-type cells use. This part is counted toward
    // progress and capped by kMaxStringsBytes.
    void loadStrings()
    {
        if (m_stringsPart.isEmpty())
            return;
        std::unique_ptr<ZipPart> p = part(m_stringsPart, kMaxStringsBytes, false, true);
        if (!p)
            return;
        QXmlStreamReader xml(p.get());
        toRoot(xml);
        qint64 items = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si") {
                // Each text stands for a cell at least once.
                if (++items > m_read.limits().cells)
                    throw tooManyCells(m_read.limits().cells);
                m_strings << itemText(xml);
                // Each text costs sizeof(QString) + 16 plus two bytes per character.
                hold(m_strings.last(), qint64(sizeof(QString)) + 16);
            }
        }
        finish(xml, *p);
    }

    // formula: the cell has one; hasValue: it has a <v>, empty or not.
    Cell valueOf(const QString& type, int style, const QString& v, const QString& inlineText, bool hasInline,
                 bool formula, bool hasValue) const
    {
        Cell c;
        // An inline text with no value is Text whatever its t says.
        if (type == u"inlineStr" || (hasInline && v.isEmpty())) {
            c.kind = Cell::Text;
            c.text = inlineText;
            return c;
        }
        // A formula's empty result is an empty text; a number, day, boolean or error is
        // never empty.
        if (formula && (!hasValue || (v.isEmpty() && type != u"str"))) {
            c.kind = Cell::NoResult;
            return c;
        }
        // A plain cell with an empty or missing value is Empty and is dropped.
        if (v.isEmpty())
            return c;
        if (type == u"s") {
            bool ok = false;
            const int i = v.trimmed().toInt(&ok);
            // An index outside the shared list is damage.
            if (!ok || i < 0 || i >= m_strings.size())
                throw damaged(m_path);
            c.kind = Cell::Text;
            c.text = m_strings[i];
        } else if (type == u"str") {
            c.kind = Cell::Text;
            c.text = v;
        } else if (type == u"b") {
            c.kind = Cell::Bool;
            // "1" or "true" gives 1; anything else gives 0.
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
            // Keeps the written date and time and drops any offset.
            c.date = QDateTime(d.date(), d.time());
        } else {
            bool ok = false;
            const double n = v.trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(n))
                throw damaged(m_path);
            c.kind = Cell::Number;
            c.number = n;
            // An unknown style index leaves a plain number.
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

    void readSheet(const QString& name, const RowVisitor& visit, const MergeVisitor& merged)
    {
        // The sheet is streamed, capped by sheetBytes, and counted toward progress.
        std::unique_ptr<ZipPart> p = part(name, m_read.limits().sheetBytes, true, true);
        QXmlStreamReader xml(p.get());
        toRoot(xml);
        RowEmitter out(visit, m_read);
        QVector<RowCell> cells;
        bool misordered = false;
        int rowNumber = 0;
        int lastRow = 0;
        int column = -1;
        bool inRow = false;
        QVector<MergedRange> merges;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType t = xml.readNext();
            if (t == QXmlStreamReader::EndElement && xml.name() == u"row" && inRow) {
                // Sorting happens only when a cell came out of order or twice.
                if (misordered)
                    inColumnOrder(cells);
                out.row(rowNumber, cells);
                inRow = false;
                continue;
            }
            if (t != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"row") {
                const QStringView r = xml.attributes().value(QLatin1String("r"));
                // Without r the row follows the last one. Row numbers must strictly increase, so a
                // repeated or unparsable r is damage.
                rowNumber = r.isEmpty() ? lastRow + 1 : r.toInt();
                if (rowNumber <= lastRow || rowNumber > kMaxRow)
                    throw damaged(m_path);
                lastRow = rowNumber;
                cells.clear();
                misordered = false;
                column = -1;
                inRow = true;
            } else if (xml.name() == u"c" && inRow) {
                // Every <c> counts toward the limit, whatever its value.
                out.cell();
                const QXmlStreamAttributes a = xml.attributes();
                const QStringView ref = a.value(QLatin1String("r"));
                // Without r the column follows the previous one. With r, its row must equal the
                // enclosing row's number.
                const int col = ref.isEmpty() ? column + 1 : columnOf(ref);
                if (col < 0 || col >= kMaxColumn || (!ref.isEmpty() && rowOf(ref) != rowNumber))
                    throw damaged(m_path);
                column = col;
                const QString type = a.value(QLatin1String("t")).toString();
                const int style = a.value(QLatin1String("s")).isEmpty() ? -1 : a.value(QLatin1String("s")).toInt();
                QString v;
                QString inlineText;
                bool hasInline = false;
                bool formula = false;
                bool hasValue = false;
                // Reads the cell's children up to </c>.
                while (!xml.atEnd()) {
                    const QXmlStreamReader::TokenType ct = xml.readNext();
                    if (ct == QXmlStreamReader::EndElement && xml.name() == u"c")
                        break;
                    if (ct != QXmlStreamReader::StartElement)
                        continue;
                    if (xml.name() == u"v") {
                        hasValue = true;
                        v = xml.readElementText(QXmlStreamReader::SkipChildElements);
                        checkText(v, m_read, rowNumber, col);
                    } else if (xml.name() == u"is") {
                        hasInline = true;
                        inlineText = itemText(xml, rowNumber, col);
                    } else {
                        // <f>: the formula, whose stored result is <v>
                        formula = formula || xml.name() == u"f";
                        xml.skipCurrentElement();
                    }
                }
                Cell c = valueOf(type, style, v, inlineText, hasInline, formula, hasValue);
                if (c.kind != Cell::Empty) {
                    // A column equal to or before the last kept one, including a repeat, marks the
                    // row for sorting.
                    misordered = misordered || (!cells.isEmpty() && cells.last().column >= col);
                    cells.append({col, std::move(c)});
                }
            } else if (xml.name() == u"mergeCell" && !inRow) {
                // Merges sit outside sheetData, so they are read only when no row is open.
                merges << mergedRange(xml.attributes().value(QLatin1String("ref")));
                const MergedRange& m = merges.last();
                out.cell(qint64(m.lastRow - m.firstRow + 1) * (m.lastColumn - m.firstColumn + 1));
                m_read.hold(qint64(sizeof m));
            }
        }
        finish(xml, *p);
        // Merges are reported only after finish, so a damaged tail throws before any merge reaches
        // the visitor.
        if (merged)
            for (const MergedRange& m : merges)
                merged(m);
    }

    // "A2:B3" (or "A2", one cell).
    MergedRange mergedRange(QStringView ref) const
    {
        // "A2:B3" gives rows 2 to 3 and columns 0 to 1; "C5" gives 5, 5, 2, 2. Reversed or
        // out-of-bounds ranges are damage.
        const qsizetype colon = ref.indexOf(u':');
        const QStringView first = colon < 0 ? ref : ref.left(colon);
        const QStringView last = colon < 0 ? ref : ref.mid(colon + 1);
        MergedRange m{rowOf(first), rowOf(last), columnOf(first), columnOf(last)};
        if (m.firstRow < 1 || m.firstRow > m.lastRow || m.lastRow > kMaxRow || m.firstColumn < 0 ||
            m.firstColumn > m.lastColumn || m.lastColumn >= kMaxColumn)
            throw damaged(m_path);
        return m;
    }

    QString m_path;
    WorkbookRead& m_read;
    PartsProgress m_progress;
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
    // NoResult, numbers, dates, booleans and errors all count as values; only Empty and whitespace
    // text are blank.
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
    // Only the first eight bytes decide. The zip local header needs just four of them.
    const QByteArray head = f.read(8);
    static const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (head == ole)
        return WorkbookFormat::Xls;
    if (head.startsWith("PK\x03\x04"))
        return WorkbookFormat::Xlsx;
    return WorkbookFormat::Unknown;
}

ReadCancelled::ReadCancelled() : Error(QStringLiteral("已取消")) {}

void WorkbookRead::hold(qint64 bytes)
{
    // Counts only grow during a read; nothing is released. The limit is in bytes, and the message
    // shows it in MB.
    m_held += bytes;
    if (m_held > m_limits.memory)
        throw WorkbookLimitError(QStringLiteral("Excel文件的内容超过%1MB（导入的上限）").arg(m_limits.memory >> 20));
}

void WorkbookRead::checkCancelled() const
{
    if (m_cancelled)
        throw ReadCancelled();
}

void WorkbookRead::setProgress(qint64 done, qint64 total)
{
    // A package may lie about its sizes: the bar stays short of the end until the read ends.
    if (total > 0)
        m_percent = int(std::clamp<qint64>(done * 100 / total, 0, 99));
}

QStringList WorkbookSheetNames(const QString& path)
{
    checkFile(path);
    if (DetectWorkbookFormat(path) == WorkbookFormat::Xls)
        return xlsSheetNames(path);
    // Listing .xlsx names uses a fresh WorkbookRead with its default limits.
    WorkbookRead read;
    return XlsxFile(path, read).sheetNames();
}

void ReadWorkbookSheet(const QString& path, const QString& sheet, const RowVisitor& visit, WorkbookRead& read,
                       const MergeVisitor& merged)
{
    // Checks the file, then dispatches on the format the file's head shows.
    checkFile(path);
    if (DetectWorkbookFormat(path) == WorkbookFormat::Xls)
        readXls(path, sheet, visit, merged, read);
    else
        XlsxFile(path, read).readRows(sheet, visit, merged);
}

QDateTime SerialToDateTime(double serial, bool date1904)
{
    // Serials from 2958466 on are rejected. In the 1900 system, serial 0 is invalid, while in 1904
    // it gives 1904-01-01.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return {};
    const double whole = std::floor(serial);
    // The fraction becomes rounded seconds, so 0.5 adds 43200, which is noon.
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
    // Years past 9999 are refused along with invalid days.
    if (!day.isValid() || day.year() > 9999)
        return {};
    return QDateTime(day, QTime(0, 0)).addSecs(seconds);
}

}  // namespace syt::admin
