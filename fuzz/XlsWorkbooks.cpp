// Old-format workbooks: the records of a workbook stream (BIFF8 or BIFF5, the "Workbook" or "Book" stream of the
// OLE2 file), read as quillfield-xls reads them into the lines it answers with. The container is libgsf's and is
// not fuzzed here; the records are our own reading.
//
// Input: the workbook stream.
#include "fuzz/FuzzInput.h"
#include "platform/xls/BiffWorkbook.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A small cell limit, so that the fuzzer reaches the refusal of a workbook with too many cells.
    constexpr long Cells = 2000;
    const Biff::Result result = Biff::ReadWorkbookStream({data, size}, Cells);
    if (result.status != Biff::Result::Read) {
        FuzzInput::require(result.lines.empty(), "no lines of a workbook that was not read");
        return 0;
    }
    const std::string_view lines = result.lines;
    FuzzInput::require(lines.starts_with("quillfield-xls 1\n"), "the lines begin with their form");
    FuzzInput::require(lines.ends_with("\nend\n"), "the lines end with end");
    long cells = 0;
    for (size_t at = 0; (at = lines.find("\nC ", at)) != std::string_view::npos; ++at)
        ++cells;
    FuzzInput::require(cells <= Cells, "no more cells than the limit");
    return 0;
}
