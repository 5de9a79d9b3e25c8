#pragma once
// The cells of an old-format workbook (BIFF8 of Excel 97-2003, BIFF5 of Excel 5/95) from the bytes of its workbook
// stream, as the lines quillfield-xls answers with. The records are read as their makers wrote them: numbers,
// texts of the shared string table and of the cells, truth values and errors, and the cached results of formula
// cells (numbers, texts, truth values, errors). Turning numbers into dates is left to the reader of the lines, by
// the cell's number format, as for .xlsx:
//
//   quillfield-xls 1                 the form of the lines
//   1904 <0|1>                       the workbook's date system
//   X <format id> <format code>      one per cell format (XF), in order: a cell names its format by position
//   S <w|o> <name>                   a sheet, in the workbook's order: w worksheet, o other (chart, macro sheet)
//   C <row> <col> <xf> <kind> <value>  a cell of the last sheet, 0-based; kind n number, t text, b 0/1, e error
//   end
//
// Texts are UTF-8 with "\\" and "\n" escaped as \\ and \n. A workbook that cannot be read is refused with a reason.
#include <cstdint>
#include <span>
#include <string>

namespace Biff {

struct Result {
    enum Status { Read, Refused, TooManyCells };
    Status status = Refused;
    std::string lines;   // Read: the lines up to and with "end"
    std::string reason;  // Refused: why, in a few words
};

// The workbook stream ("Workbook" or "Book" of the OLE2 file); at most maxCells cells holding a value.
Result ReadWorkbookStream(std::span<const std::uint8_t> stream, long maxCells);

}  // namespace Biff
