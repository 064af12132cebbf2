#pragma once
// What FreeXL leaves out of an Excel 97-2003 workbook (.xls), read from the workbook's own
// records: the results the workbook stored with its formula cells, boolean and error cells,
// merged ranges, and the number formats that tell a formula's day from its number. Runs in
// the child process that reads .xls files (core/admin/workbook.cpp), beside FreeXL: plain
// C++ without Qt, every offset and length checked against the bytes of the file.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace syt::admin::xls {

struct RecordCell {
    enum Kind : unsigned char { Number, Text, Bool, Error };
    uint32_t row = 0;  // from 0
    uint16_t column = 0;
    Kind kind = Number;
    double number = 0;    // Number
    uint16_t format = 0;  // Number: the id of the cell's number format
    uint8_t code = 0;     // Bool: 1 or 0; Error: the error's code (ErrorCodeText)
    std::string text;     // Text, UTF-8
};

// Rows and columns from 0, both ends included.
struct MergedArea {
    uint32_t firstRow = 0;
    uint32_t lastRow = 0;
    uint16_t firstColumn = 0;
    uint16_t lastColumn = 0;
};

struct SheetRecords {
    std::vector<RecordCell> cells;  // in row order, each row's in column order
    std::vector<MergedArea> merged;
    std::vector<std::pair<uint16_t, std::string>> formats;  // the workbook's own number formats: id, code
    bool date1904 = false;
};

enum class RecordsResult {
    Read,
    Damaged,
    Encrypted,
    // Excel 95 or older (BIFF5): its formula, boolean and error cells are not read; the
    // result only when the workbook has any.
    OldFormat,
};

// Reads, from the workbook file's bytes, the formula, boolean and error cells and the merged
// ranges of the sheet named sheetName (UTF-8, exactly as the workbook spells it).
RecordsResult ReadSheetRecords(const std::vector<unsigned char>& file, const std::string& sheetName, SheetRecords& out);

// "#DIV/0!" for 0x07 and so on; "#N/A" for a code no spreadsheet program writes.
const char* ErrorCodeText(uint8_t code);

}  // namespace syt::admin::xls
