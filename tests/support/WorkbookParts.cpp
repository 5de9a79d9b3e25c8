/*
 * Builds small .xlsx packages for tests. WriteWorkbook starts from four standard parts (content
 * types, a workbook naming one sheet, its relationships and the sheet part), merges in the
 * caller's parts, and hands the list to WriteZip. WriteZip turns a failed write into a failed test
 * through a gtest assertion.
 */
#include "tests/support/WorkbookParts.h"

#include "tests/support/ZipParts.h"

#include <gtest/gtest.h>

namespace WorkbookParts {

void WriteZip(const QString &path, const Parts &parts)
{
    // ASSERT_TRUE returns only from this void function, so a caller such as WriteWorkbook carries
    // on after a failed write; the test is still marked failed.
    ASSERT_TRUE(ZipParts::Write(path, parts)) << path.toStdString();
}

QByteArray Sheet(const QByteArray &rows)
{
    return "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>" +
           rows + "</sheetData></worksheet>";
}

void WriteWorkbook(const QString &path, const QByteArray &sheetXml, const Parts &more)
{
    Parts parts{
        {"[Content_Types].xml", "<Types/>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"x\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", sheetXml},
    };
    // A given part whose name matches a standard one replaces its bytes in place and keeps its
    // position. Any other name is appended after the four, so {"xl/workbook.xml", ...} swaps the
    // workbook while a styles part is added.
    for (const auto &part : more) {
        bool replaced = false;
        for (auto &p : parts) {
            if (p.first == part.first) {
                p.second = part.second;
                replaced = true;
            }
        }
        if (!replaced)
            parts << part;
    }
    WriteZip(path, parts);
}

}  // namespace WorkbookParts
