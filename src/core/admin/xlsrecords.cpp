/*
 * Pulls out of an .xls file what is read from the workbook's own records: formula results, boolean
 * and error cells, merged ranges, number formats and the date system. CompoundFile checks the
 * container's header, builds the table of next sectors and the directory, then hands out a named
 * stream; Records walks that stream one record header at a time; continuedText and shortText turn
 * record text into UTF-8 through TextBuilder. ReadSheetRecords opens the container, takes
 * "Workbook" or else "Book", reads the globals up to their first EOF, finds the sheet by its name
 * and collects its cells keyed by row and column. A stream of an older version gives OldFormat
 * only when it holds formula, boolean or error records.
 */
#include "core/admin/xlsrecords.h"

#include <cctype>
#include <cstring>
#include <map>

namespace syt::admin::xls {

namespace {

uint16_t le16(const unsigned char* p)
{
    // Little-endian 16-bit read; the caller makes sure both bytes lie inside the buffer.
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t le32(const unsigned char* p)
{
    // Each byte is widened to uint32_t before shifting, so the top byte cannot overflow a signed
    // int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// ---------------------------------------------------------------- the compound file
//
// An .xls file is an OLE compound file: sectors chained by a table of the next sector of
// each, a directory of named streams, and small streams kept in 64-byte pieces of a stream
// of their own. The workbook's records are its stream "Workbook" (Excel 95: "Book").

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr size_t kDirEntry = 128;

// Keeps only a reference to the file's bytes, so the vector must outlive it; open() must succeed
// before stream() is called.
class CompoundFile {
public:
    explicit CompoundFile(const std::vector<unsigned char>& file) : m_file(file) {}

    // Example: a file of 5120 bytes with shift 9 has 10 sectors of 512 bytes; the header takes
    // one, leaving sectors 0 to 8, and sector n begins at byte (n + 1) * 512.
    bool open()
    {
        static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        if (m_file.size() < 512 || std::memcmp(m_file.data(), signature, 8) != 0)
            return false;
        const unsigned char* h = m_file.data();
        m_major = le16(h + 0x1A);
        const uint16_t shift = le16(h + 0x1E);
        // Only 512- or 4096-byte sectors (shift 9 or 12) and small pieces of shift 6 are accepted,
        // which matches the 64 bytes stream() assumes.
        if ((shift != 9 && shift != 12) || le16(h + 0x20) != 6)
            return false;
        m_sectorSize = size_t(1) << shift;
        m_sectors = m_file.size() / m_sectorSize;
        if (m_sectors < 2)
            return false;
        --m_sectors;  // the header takes the first
        // Streams shorter than this many bytes live in the small stream rather than in whole
        // sectors.
        m_miniCutoff = le32(h + 0x38);

        // The sectors of the table: 109 in the header, the rest in a chain of their own.
        const uint32_t tableSectors = le32(h + 0x2C);
        // Each table sector must be a real sector, so a larger count is damage; this also bounds
        // the loops below.
        if (tableSectors > m_sectors)
            return false;
        std::vector<uint32_t> table;
        for (uint32_t i = 0; i < 109 && table.size() < tableSectors; ++i)
            table.push_back(le32(h + 0x4C + 4 * i));
        uint32_t next = le32(h + 0x44);
        // An extension sector holds sectorSize / 4 ids, the last of which links to the next
        // extension sector: 127 ids for 512-byte sectors.
        const size_t perSector = m_sectorSize / 4 - 1;
        // A link out of range (the end-of-chain marker included) gives a null sector; more hops
        // than there are sectors means the chain loops.
        for (size_t hops = 0; table.size() < tableSectors; ++hops) {
            const unsigned char* s = sector(next);
            if (!s || hops > m_sectors)
                return false;
            for (size_t i = 0; i < perSector && table.size() < tableSectors; ++i)
                table.push_back(le32(s + 4 * i));
            next = le32(s + 4 * perSector);
        }
        // m_next joins all table sectors, so m_next[i] is the sector that follows sector i.
        for (const uint32_t t : table) {
            const unsigned char* s = sector(t);
            if (!s)
                return false;
            for (size_t i = 0; i < m_sectorSize / 4; ++i)
                m_next.push_back(le32(s + 4 * i));
        }
        // The directory chain is read up to its end marker, capped at the whole file; at least the
        // root entry must be there, since stream() uses it.
        if (!read(le32(h + 0x30), m_next, uint64_t(m_sectors) * m_sectorSize, m_directory, false) ||
            m_directory.size() < kDirEntry)
            return false;
        m_miniTableStart = le32(h + 0x3C);
        return true;
    }

    // The stream named name (letters in any case); false when it is missing or damaged.
    bool stream(const char* name, std::vector<unsigned char>& out) const
    {
        const unsigned char* e = entry(name);
        if (!e)
            return false;
        // The size's high word is only counted for major version 4 and up.
        uint64_t size = le32(e + 120);
        if (m_major >= 4)
            size |= uint64_t(le32(e + 124)) << 32;
        // A stream cannot be larger than the file, which also bounds the buffer that is built.
        if (size > m_file.size())
            return false;
        // Large streams must fill their whole chain (exact), unlike the directory and the small
        // table.
        if (size >= m_miniCutoff)
            return read(le32(e + 116), m_next, size, out, true);
        // A small stream: pieces of the root entry's stream, chained by the small table.
        const unsigned char* root = m_directory.data();
        std::vector<unsigned char> mini;
        std::vector<unsigned char> miniTableBytes;
        // The first directory entry must be of type 5; its chain holds the small stream, and the
        // small table is read up to its end marker.
        if (root[66] != 5 || !read(le32(root + 116), m_next, le32(root + 120), mini, true) ||
            !read(m_miniTableStart, m_next, uint64_t(m_sectors) * m_sectorSize, miniTableBytes, false))
            return false;
        std::vector<uint32_t> miniNext(miniTableBytes.size() / 4);
        for (size_t i = 0; i < miniNext.size(); ++i)
            miniNext[i] = le32(miniTableBytes.data() + 4 * i);
        out.clear();
        uint32_t piece = le32(e + 116);
        // Example: a stream of 100 bytes takes two 64-byte pieces, 128 bytes, cut back to 100
        // after the loop; the hops bound stops a looping chain.
        for (size_t hops = 0; out.size() < size; ++hops) {
            if (piece >= miniNext.size() || hops > miniNext.size() || (uint64_t(piece) + 1) * 64 > mini.size())
                return false;
            out.insert(out.end(), mini.begin() + ptrdiff_t(piece) * 64, mini.begin() + ptrdiff_t(piece + 1) * 64);
            piece = miniNext[piece];
        }
        out.resize(size_t(size));
        return true;
    }

private:
    const unsigned char* sector(uint32_t n) const
    {
        // Any number past the last sector, including the end-of-chain and free markers, gives
        // null.
        if (n >= m_sectors)
            return nullptr;
        return m_file.data() + (size_t(n) + 1) * m_sectorSize;
    }

    // The chain of sectors from start, at most size bytes; exact: the chain holds size bytes.
    bool read(uint32_t start, const std::vector<uint32_t>& next, uint64_t size, std::vector<unsigned char>& out,
              bool exact) const
    {
        out.clear();
        uint32_t s = start;
        // When not exact, reaching the end marker returns what was read so far, whole sectors
        // without trimming; the hops bound stops a looping chain.
        for (size_t hops = 0; out.size() < size; ++hops) {
            if (s == kEndOfChain && !exact)
                return true;
            const unsigned char* p = sector(s);
            if (!p || s >= next.size() || hops > m_sectors)
                return false;
            out.insert(out.end(), p, p + m_sectorSize);
            s = next[s];
        }
        // Trims the tail of the last sector, e.g. 1000 bytes from two 512-byte sectors.
        out.resize(size_t(size));
        return true;
    }

    const unsigned char* entry(const char* name) const
    {
        const size_t length = std::strlen(name);
        for (size_t at = 0; at + kDirEntry <= m_directory.size(); at += kDirEntry) {
            const unsigned char* e = m_directory.data() + at;
            const uint16_t bytes = le16(e + 64);
            // Only stream entries (type 2) whose name length field, in UTF-16 bytes with the
            // terminating zero, fits are compared: "Book" needs 10.
            if (e[66] != 2 || bytes != 2 * (length + 1))
                continue;
            bool same = true;
            for (size_t i = 0; i < length && same; ++i) {
                const uint16_t u = le16(e + 2 * i);
                // Letter case is ignored for ASCII only; a unit of 128 or more never matches.
                same = u < 128 && std::tolower(u) == std::tolower(static_cast<unsigned char>(name[i]));
            }
            if (same)
                return e;
        }
        return nullptr;
    }

    const std::vector<unsigned char>& m_file;
    uint16_t m_major = 3;
    size_t m_sectorSize = 512;
    size_t m_sectors = 0;
    uint32_t m_miniCutoff = 4096;
    uint32_t m_miniTableStart = kFreeSector;
    std::vector<uint32_t> m_next;
    std::vector<unsigned char> m_directory;
};

// ---------------------------------------------------------------- the records

enum RecordType : uint16_t {
    Formula = 0x0006,
    Array = 0x0221,
    Table = 0x0236,
    SharedFormula = 0x04BC,
    EndOfFile = 0x000A,
    DateMode = 0x0022,
    FilePass = 0x002F,
    Continue = 0x003C,
    BoundSheet = 0x0085,
    ExtendedFormat = 0x00E0,
    MergedCells = 0x00E5,
    BoolErr = 0x0205,
    StringResult = 0x0207,
    Biff4Formula = 0x0406,
    Format = 0x041E,
    BeginOfFile = 0x0809,
};

struct Record {
    uint16_t type = 0;
    const unsigned char* data = nullptr;
    size_t size = 0;
};

class Records {
public:
    Records(const std::vector<unsigned char>& stream, size_t at) : m_stream(stream), m_at(at) {}

    // False at the stream's end, or on a record that runs past it (damaged()).
    bool next(Record& r)
    {
        // Fewer than four bytes left is taken as the stream's end, not as damage.
        if (m_at + 4 > m_stream.size())
            return false;
        const size_t size = le16(m_stream.data() + m_at + 2);
        if (m_at + 4 + size > m_stream.size()) {
            m_damaged = true;
            return false;
        }
        r.type = le16(m_stream.data() + m_at);
        r.data = m_stream.data() + m_at + 4;
        r.size = size;
        m_at += 4 + size;
        return true;
    }
    // Looks at the next record's type without consuming it.
    bool nextIs(uint16_t type) const
    {
        return m_at + 4 <= m_stream.size() && le16(m_stream.data() + m_at) == type;
    }
    bool damaged() const { return m_damaged; }

private:
    const std::vector<unsigned char>& m_stream;
    size_t m_at;
    bool m_damaged = false;
};

// Four bytes above U+FFFF; TextBuilder never passes more than U+10FFFF.
void appendUtf8(std::string& out, uint32_t u)
{
    if (u < 0x80) {
        out += char(u);
    } else if (u < 0x800) {
        out += char(0xC0 | (u >> 6));
        out += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += char(0xE0 | (u >> 12));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    } else {
        out += char(0xF0 | (u >> 18));
        out += char(0x80 | ((u >> 12) & 0x3F));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    }
}

// Characters of a workbook text, one byte each (the first 256 code points) or two (UTF-16),
// as UTF-8; a lone half of a surrogate pair becomes U+FFFD.
class TextBuilder {
public:
    explicit TextBuilder(std::string& out) : m_out(out) {}
    void add(const unsigned char* p, size_t chars, bool wide)
    {
        for (size_t i = 0; i < chars; ++i) {
            const uint32_t u = wide ? le16(p + 2 * i) : p[i];
            // A high surrogate waits for the next unit; if another high one comes first, the held
            // one becomes U+FFFD.
            if (u >= 0xD800 && u < 0xDC00) {
                flush();
                m_high = u;
            } else if (u >= 0xDC00 && u < 0xE000 && m_high) {
                appendUtf8(m_out, 0x10000 + ((m_high - 0xD800) << 10) + (u - 0xDC00));
                m_high = 0;
            } else {
                flush();
                appendUtf8(m_out, u >= 0xDC00 && u < 0xE000 ? 0xFFFD : u);
            }
        }
    }
    // Must be called at the text's end, or a trailing lone high surrogate would be lost.
    void flush()
    {
        if (m_high)
            appendUtf8(m_out, 0xFFFD);
        m_high = 0;
    }

private:
    std::string& m_out;
    uint32_t m_high = 0;
};

// A text of count characters whose flags byte stands at data[at] of r, carried on into the
// CONTINUE records that follow, each of which begins with a flags byte of its own.
bool continuedText(Records& records, Record r, size_t at, size_t count, std::string& out)
{
    out.clear();
    TextBuilder text(out);
    for (;;) {
        // A record used up before a flags byte is success only if no characters remain.
        if (at >= r.size)
            return count == 0;
        const bool wide = r.data[at] & 1;
        ++at;
        // Characters that fit in what is left of this record; in a wide text an odd last byte is
        // skipped.
        const size_t fits = (r.size - at) / (wide ? 2 : 1);
        const size_t n = count < fits ? count : fits;
        text.add(r.data + at, n, wide);
        count -= n;
        if (count == 0) {
            text.flush();
            return true;
        }
        // The text goes on only into a CONTINUE record right after this one, and each may switch
        // between one and two bytes per character.
        if (!records.nextIs(Continue) || !records.next(r))
            return false;
        at = 0;
    }
}

// A sheet's name: a count byte, a flags byte and the characters, all within the record.
bool shortText(const Record& r, size_t at, std::string& out)
{
    if (at + 2 > r.size)
        return false;
    // The count is one byte, so a name has at most 255 characters.
    const size_t count = r.data[at];
    const bool wide = r.data[at + 1] & 1;
    if (at + 2 + count * (wide ? 2 : 1) > r.size)
        return false;
    out.clear();
    TextBuilder text(out);
    text.add(r.data + at + 2, count, wide);
    text.flush();
    return true;
}

// Scans the whole stream, sheets included, for any formula, boolean or error record; this alone
// decides OldFormat against Read for older streams.
bool hasCellRecords(const std::vector<unsigned char>& stream)
{
    Records records(stream, 0);
    Record r;
    while (records.next(r))
        if (r.type == Formula || r.type == Biff4Formula || r.type == BoolErr)
            return true;
    return false;
}

struct Globals {
    bool date1904 = false;
    // Indexed by a cell's format index, in the order the format records appear.
    std::vector<uint16_t> xfFormats;  // per cell format: its number format's id
    std::vector<std::pair<uint16_t, std::string>> formats;
    std::vector<std::pair<uint32_t, std::string>> sheets;  // where each sheet's records begin, its name
};

RecordsResult readGlobals(const std::vector<unsigned char>& stream, Globals& g)
{
    Records records(stream, 0);
    Record r;
    while (records.next(r)) {
        switch (r.type) {
        // The first EOF ends the globals; records after it belong to the sheets.
        case EndOfFile:
            return RecordsResult::Read;
        // An encrypted workbook stops the read, since nothing after this record can be read as
        // records.
        case FilePass:
            return RecordsResult::Encrypted;
        case DateMode:
            if (r.size >= 2)
                g.date1904 = le16(r.data) != 0;
            break;
        case ExtendedFormat:
            if (r.size >= 4)
                g.xfFormats.push_back(le16(r.data + 2));
            break;
        // Id at 0, character count at 2, flags byte at 4, text possibly continued.
        case Format: {
            std::string code;
            if (r.size < 4 || !continuedText(records, r, 4, le16(r.data + 2), code))
                return RecordsResult::Damaged;
            g.formats.emplace_back(le16(r.data), code);
            break;
        }
        // The offset at 0 is where the sheet's BOF record stands in the stream; the name starts at
        // 6.
        case BoundSheet: {
            std::string name;
            if (r.size < 6 || !shortText(r, 6, name))
                return RecordsResult::Damaged;
            g.sheets.emplace_back(le32(r.data), name);
            break;
        }
        default:
            break;
        }
    }
    // Globals without an EOF are damaged.
    return RecordsResult::Damaged;
}

}  // namespace

RecordsResult ReadSheetRecords(const std::vector<unsigned char>& file, const std::string& sheetName, SheetRecords& out)
{
    out = SheetRecords();
    CompoundFile compound(file);
    std::vector<unsigned char> stream;
    if (!compound.open())
        return RecordsResult::Damaged;
    if (!compound.stream("Workbook", stream)) {
        if (!compound.stream("Book", stream))
            return RecordsResult::Damaged;
        // An older stream without such records reads as Read with nothing in out, as there is
        // nothing to take from it.
        return hasCellRecords(stream) ? RecordsResult::OldFormat : RecordsResult::Read;
    }
    Records first(stream, 0);
    Record bof;
    if (!first.next(bof) || bof.type != BeginOfFile || bof.size < 2)
        return RecordsResult::Damaged;
    // Any version other than 0x0600 takes the same path as the "Book" stream.
    if (le16(bof.data) != 0x0600)
        return hasCellRecords(stream) ? RecordsResult::OldFormat : RecordsResult::Read;

    Globals g;
    const RecordsResult globals = readGlobals(stream, g);
    if (globals != RecordsResult::Read)
        return globals;
    out.date1904 = g.date1904;
    out.formats = std::move(g.formats);
    const std::pair<uint32_t, std::string>* sheet = nullptr;
    // Exact, case-sensitive match; of sheets with the same name the first wins.
    for (const auto& s : g.sheets)
        if (!sheet && s.second == sheetName)
            sheet = &s;
    if (!sheet || sheet->first >= stream.size())
        return RecordsResult::Damaged;

    // Keyed by row, then column: a cell given twice counts as its last record.
    std::map<std::pair<uint32_t, uint16_t>, RecordCell> cells;
    // A later record for the same row and column replaces the earlier one.
    auto put = [&cells](RecordCell c) { cells[{c.row, c.column}] = std::move(c); };
    Records records(stream, sheet->first);
    Record r;
    if (!records.next(r) || r.type != BeginOfFile)
        return RecordsResult::Damaged;
    int depth = 1;  // a chart inside the sheet has records of its own between BOF and EOF
    bool stringPending = false;
    RecordCell pending;
    while (depth > 0 && records.next(r)) {
        if (r.type == BeginOfFile) {
            ++depth;
            continue;
        }
        if (r.type == EndOfFile) {
            --depth;
            continue;
        }
        // Records inside a nested chart are skipped.
        if (depth > 1)
            continue;
        // A formula's text comes in the record after it, past its shared or array formula.
        if (stringPending && r.type != StringResult && r.type != SharedFormula && r.type != Array && r.type != Table)
            return RecordsResult::Damaged;
        // The result takes 8 bytes at offset 6; 0xFFFF in its last two bytes marks a result that
        // is not a number, with its kind in the first byte.
        if (r.type == Formula && r.size >= 20) {
            RecordCell c;
            c.row = le16(r.data);
            c.column = le16(r.data + 2);
            const unsigned char* result = r.data + 6;
            if (le16(result + 6) != 0xFFFF) {
                c.kind = RecordCell::Number;
                std::memcpy(&c.number, result, sizeof c.number);
                const uint16_t xf = le16(r.data + 4);
                // The format index at offset 4 maps to a number format id, 0 when the index has no
                // format record.
                c.format = xf < g.xfFormats.size() ? g.xfFormats[xf] : 0;
                put(std::move(c));
            } else if (result[0] == 0) {
                // A text: in the STRING record that follows.
                stringPending = true;
                // Keeps row and column; the text itself arrives with the STRING record.
                pending = c;
                pending.kind = RecordCell::Text;
            } else if (result[0] == 1 || result[0] == 2) {
                c.kind = result[0] == 1 ? RecordCell::Bool : RecordCell::Error;
                c.code = result[2];
                put(std::move(c));
            } else {
                // An empty text also removes an earlier record for the same cell.
                cells.erase({c.row, c.column});  // an empty text
            }
        } else if (r.type == StringResult && stringPending) {
            stringPending = false;
            // Character count at 0, flags byte at 2.
            if (r.size < 3 || !continuedText(records, r, 2, le16(r.data), pending.text))
                return RecordsResult::Damaged;
            put(std::move(pending));
        } else if (r.type == BoolErr && r.size >= 8) {
            RecordCell c;
            c.row = le16(r.data);
            c.column = le16(r.data + 2);
            // Byte 7 nonzero means byte 6 is an error code; otherwise byte 6 is the boolean,
            // stored as 0 or 1.
            c.kind = r.data[7] ? RecordCell::Error : RecordCell::Bool;
            c.code = r.data[7] ? r.data[6] : (r.data[6] != 0);
            put(std::move(c));
        } else if (r.type == MergedCells && r.size >= 2) {
            const size_t count = le16(r.data);
            // Stops at whichever comes first, the stated count or the last whole 8-byte reference
            // in the record: first row, last row, first column, last column.
            for (size_t i = 0; i < count && 2 + 8 * (i + 1) <= r.size; ++i) {
                const unsigned char* ref = r.data + 2 + 8 * i;
                MergedArea m{le16(ref), le16(ref + 2), le16(ref + 4), le16(ref + 6)};
                // Inverted ranges are dropped.
                if (m.firstRow <= m.lastRow && m.firstColumn <= m.lastColumn)
                    out.merged.push_back(m);
            }
        }
    }
    // A sheet without its EOF, a formula whose text never came, or a record running past the
    // stream all count as damage.
    if (depth > 0 || stringPending || records.damaged())
        return RecordsResult::Damaged;
    out.cells.reserve(cells.size());
    // The map's order gives the cells sorted by row, then column.
    for (auto& [at, c] : cells)
        out.cells.push_back(std::move(c));
    return RecordsResult::Read;
}

const char* ErrorCodeText(uint8_t code)
{
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    case 0x2B:
        return "#GETTING_DATA";
    // Codes without a case of their own give "#N/A".
    default:
        return "#N/A";
    }
}

}  // namespace syt::admin::xls
