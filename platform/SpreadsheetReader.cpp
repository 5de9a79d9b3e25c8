/*
 * Reads Excel workbooks into sheets of cells. Read looks at a file's first bytes and hands it to
 * readXlsx or readXls. readXlsx unzips the package through XlsxPackage under one inflation budget
 * and finds the sheet parts through the workbook relationships. It reads the shared strings and
 * date styles before it parses each worksheet with them. readXls runs a helper program of its own
 * on the file and parses its line answer with XlsAnswer. Both paths turn numbers in date formats
 * into dates through IsDateFormat and SerialToDateTime, count cells against one workbook-wide
 * bound, and report failures as operator messages through error.
 */
#include "platform/SpreadsheetReader.h"

#include "platform/HelperProcess.h"
#include "platform/XlsxWriter.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <unzip.h>

#include <algorithm>
#include <cmath>

namespace Spreadsheet {

Cell Sheet::cell(int row, int column) const
{
    // A row that was never set gives a default Cell, and so does a column missing from a stored
    // row.
    auto it = rows.constFind(row);
    if (it == rows.constEnd())
        return {};
    return it->value(column);
}

void Sheet::set(int row, int column, Cell value)
{
    // Empty cells and negative coordinates are dropped, so the counts only grow. They stay one
    // past the highest index set: set(4, 2, x) on an empty sheet makes rowCount 5 and columnCount
    // 3.
    if (value.isEmpty() || row < 0 || column < 0)
        return;
    rows[row].insert(column, std::move(value));
    rowCount = std::max(rowCount, row + 1);
    columnCount = std::max(columnCount, column + 1);
}

QDateTime SerialToDateTime(double serial, bool date1904)
{
    // The serial is rounded to whole milliseconds and added to a base day. In the 1900 system, 1.5
    // is 1899-12-30 plus 36 hours, which is 1899-12-31 12:00. 0.25 is 06:00 on 1899-12-30 in
    // either system.
    const qint64 ms = qint64(std::llround(serial * 86400000.0));
    // Under one day it is a time of day, whichever the date system: the day of the 1900 system's day 0.
    const bool timeOfDay = ms >= 0 && ms < 86400000;
    const QDateTime base(date1904 && !timeOfDay ? QDate(1904, 1, 1) : QDate(1899, 12, 30), QTime(0, 0));
    return base.addMSecs(ms);
}

bool IsDateFormat(int numFmtId, const QString &formatCode)
{
    if ((numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 45 && numFmtId <= 47))
        return true;
    // Chinese built-in date formats of the East Asian versions.
    if ((numFmtId >= 27 && numFmtId <= 36) || (numFmtId >= 50 && numFmtId <= 58))
        return true;
    // Any other id is judged only by its custom format code, so an id that has no code is no date.
    if (formatCode.isEmpty())
        return false;
    // A custom format shows a date when, outside quoted texts, escapes and [..] blocks (colours, locales), it
    // uses a date or time letter. "General" and plain number formats use none.
    bool inQuote = false;
    // "yyyy-mm-dd" is a date at its first y. "0.00" and "#,##0" find no date letter, "\"d\"0"
    // skips the quoted d, and "[Red]0" skips the colour block.
    for (qsizetype i = 0; i < formatCode.size(); ++i) {
        const QChar c = formatCode[i];
        if (inQuote) {
            if (c == u'"')
                inQuote = false;
            continue;
        }
        if (c == u'"') {
            inQuote = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;  // the next character is literal (or a fill/padding character)
        } else if (c == u'[') {
            // An unclosed bracket takes the rest of the code as its block and then ends the scan:
            // "[h" is a time, "[Red" is no date.
            const qsizetype end = formatCode.indexOf(u']', i);
            // Elapsed-time blocks [h], [mm], [ss] are times.
            const QString block = formatCode.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (!block.isEmpty() && (block.count(u'h') == block.size() || block.count(u'm') == block.size() ||
                                     block.count(u's') == block.size()))
                return true;
            if (end < 0)
                return false;
            // Jumps to the closing bracket; the loop's increment then moves past it.
            i = end;
        } else {
            switch (c.toLower().unicode()) {
            case u'y': case u'd': case u'h': case u's': case u'm':
                return true;
            case u'g':
                // "General" is no date.
                if (formatCode.mid(i, 7).compare(QStringLiteral("general"), Qt::CaseInsensitive) == 0)
                    i += 6;
                break;
            default:
                break;
            }
        }
    }
    return false;
}

namespace {

void fail(QString *error, const QString &text)
{
    // Leaves error alone when it is null, so any caller may pass a null error.
    if (error)
        *error = text;
}

// Where a part's XML broke off; Qt's own description of it is English and is not shown to the operator.
QString xmlPlace(const QXmlStreamReader &xml)
{
    return QStringLiteral("第%1行第%2列").arg(xml.lineNumber()).arg(xml.columnNumber());
}

// ---- .xlsx ----------------------------------------------------------------------------------------------------

// The zip parts of a workbook, read through minizip (the zip library libxlsxwriter uses too; a second copy of
// minizip in the process, as QuaZip brings, would clash with it symbol by symbol). Every part read counts against
// one budget of inflated bytes, so neither one part nor many reads of small ones can inflate without end.
class XlsxPackage
{
public:
    explicit XlsxPackage(const QString &fileName) : fileName_(fileName) {}
    // Closes the archive only when open() got one.
    ~XlsxPackage()
    {
        if (zip_)
            unzClose(zip_);
    }
    bool open()
    {
        // QFile::encodeName gives the path in the local 8-bit form that the C zip library takes.
        zip_ = unzOpen64(QFile::encodeName(fileName_).constData());
        return zip_ != nullptr;
    }
    // nullopt for a missing or damaged part; overBudget() tells when the budget ended the read.
    std::optional<QByteArray> part(const QString &name)
    {
        QString n = name;
        // A leading slash is dropped, so "/xl/workbook.xml" and "xl/workbook.xml" find the same
        // entry.
        if (n.startsWith(u'/'))
            n = n.mid(1);
        // Once the budget has run out, every later part is refused, so overBudget() stays true for
        // the rest of the package.
        if (!zip_ || overBudget_ || unzLocateFile(zip_, n.toUtf8().constData(), 2) != UNZ_OK)
            return std::nullopt;
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return std::nullopt;
        // The stated size may lie; it only refuses early, the bytes read are what count.
        if (info.uncompressed_size > quint64(MaxInflatedBytes - inflated_)) {
            overBudget_ = true;
            return std::nullopt;
        }
        if (unzOpenCurrentFile(zip_) != UNZ_OK)
            return std::nullopt;
        QByteArray bytes;
        // The reservation uses the stated size, which the check above keeps within the remaining
        // budget.
        bytes.reserve(qsizetype(info.uncompressed_size));
        char buffer[65536];
        int got = 0;
        // unzReadCurrentFile gives the bytes read, 0 at the end of the entry and a negative value
        // on a damaged stream. A negative got also leads to the nullopt below.
        while ((got = unzReadCurrentFile(zip_, buffer, sizeof buffer)) > 0) {
            if (inflated_ + got > MaxInflatedBytes) {
                overBudget_ = true;
                // got = -1 marks the read as failed, so the partial bytes are not returned.
                got = -1;
                break;
            }
            inflated_ += got;
            bytes.append(buffer, got);
        }
        const int closed = unzCloseCurrentFile(zip_);  // reports a CRC mismatch
        // The entry is closed before the check, so a failed read still leaves the archive ready
        // for the next part.
        if (got < 0 || closed != UNZ_OK)
            return std::nullopt;
        return bytes;
    }
    bool overBudget() const { return overBudget_; }

private:
    QString fileName_;
    unzFile zip_ = nullptr;
    qint64 inflated_ = 0;
    bool overBudget_ = false;
};

// Text of a <si> or <is> element: its <t> and rich-text runs <r><t>, without the phonetic runs <rPh>.
QString readStringItem(QXmlStreamReader &xml)
{
    QString text;
    // Called on the start tag of <si> or <is>. Its name is kept so the loop stops at the matching
    // end tag and leaves the reader after the item.
    const QString end = xml.name().toString();
    // Counts open <rPh> elements, so a <t> inside a phonetic run, at any depth, is left out.
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

// The shared strings, or nullopt with the reason when the part is malformed or holds too many.
std::optional<QStringList> readSharedStrings(const QByteArray &bytes, QString *error)
{
    QStringList strings;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si") {
            // The bound is checked before each item, so exactly MaxSharedStrings items are still
            // taken and the next one fails.
            if (strings.size() >= MaxSharedStrings) {
                fail(error, QStringLiteral("共享字符串超过%1个").arg(MaxSharedStrings));
                return std::nullopt;
            }
            // Items keep document order, so the index in a cell's <v> selects its string.
            strings << readStringItem(xml);
        }
    }
    // atEnd() is also true after a parse error, so the error is checked only once the loop has
    // ended.
    if (xml.hasError()) {
        fail(error, QStringLiteral("共享字符串格式错误：") + xmlPlace(xml));
        return std::nullopt;
    }
    return strings;
}

// For each cell style (index into cellXfs) whether it shows a date; nullopt when the part is malformed.
std::optional<QVector<bool>> readDateStyles(const QByteArray &bytes)
{
    QHash<int, QString> customFormats;
    QVector<bool> dateStyles;
    QXmlStreamReader xml(bytes);
    // Only <xf> inside <cellXfs> counts. The <xf> entries of other lists would shift the indices
    // that cells give in their s attribute.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"numFmt") {
                customFormats.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                                     xml.attributes().value(QLatin1String("formatCode")).toString());
            } else if (xml.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == u"xf") {
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                // Custom formats are looked up when the xf is read, so only those declared earlier
                // in the part are seen. An id without a custom format is judged by the built-in
                // ranges alone.
                dateStyles << IsDateFormat(id, customFormats.value(id));
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    if (xml.hasError())
        return std::nullopt;
    return dateStyles;
}

// "AB12" -> row 11, column 27; false for anything else.
bool parseReference(QStringView ref, int &row, int &column)
{
    int col = 0, r = 0;
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        const char16_t letter = ref[i].toUpper().unicode();
        if (letter < u'A' || letter > u'Z')
            return false;
        // Letters form a base-26 number without a zero digit: "AB" is 1*26 + 2 = 28, stored
        // 0-based as 27. The bound is checked after each letter, so a long run cannot overflow.
        col = col * 26 + (letter - u'A' + 1);
        if (col > XlsxWriter::MaxColumns)
            return false;
        ++i;
    }
    // A reference needs at least one letter and at least one digit, so "12" and "AB" both fail.
    if (i == 0 || i == ref.size())
        return false;
    for (; i < ref.size(); ++i) {
        if (!ref[i].isDigit())
            return false;
        if (ref[i].unicode() > u'9')  // other scripts' digits
            return false;
        r = r * 10 + (ref[i].unicode() - u'0');
        if (r > XlsxWriter::MaxRows)
            return false;
    }
    // A1 notation has no row 0, so "A0" fails.
    if (r == 0)
        return false;
    row = r - 1;
    column = col - 1;
    return true;
}

// A row number of the row element ("1" to "1048576"), 0-based; nullopt for anything else.
std::optional<int> parseRowNumber(QStringView text)
{
    bool ok = false;
    // Parsing into a 64-bit value lets an over-long number fail the range check instead of
    // wrapping; "1" gives 0.
    const qlonglong r = text.toLongLong(&ok);
    if (!ok || r < 1 || r > XlsxWriter::MaxRows)
        return std::nullopt;
    return int(r - 1);
}

bool readWorksheet(const QByteArray &bytes, const QStringList &shared, const QVector<bool> &dateStyles,
                   bool date1904, Sheet &sheet, int &cells, QString *error)
{
    QXmlStreamReader xml(bytes);
    // row starts at -1, so the first <row> without an r attribute becomes row 0. nextColumn gives
    // a cell without a reference the column after the previous cell, and it resets at each row.
    int row = -1, nextColumn = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            const auto r = xml.attributes().value(QLatin1String("r"));
            const std::optional<int> number = r.isEmpty() ? std::optional<int>(row + 1) : parseRowNumber(r);
            // The implicit row + 1 does not pass through parseRowNumber, so the bound is checked
            // here for both forms. The message shows the 1-based number of the row that failed.
            if (!number || *number >= XlsxWriter::MaxRows) {
                fail(error, QStringLiteral("行号无效：") + (r.isEmpty() ? QString::number(row + 2) : r.toString()));
                return false;
            }
            row = *number;
            nextColumn = 0;
            continue;
        }
        if (xml.name() != u"c")
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        int r = row, col = nextColumn;
        // A cell with an r attribute takes both its row and its column from it, whatever the
        // enclosing row says.
        if (a.hasAttribute(QLatin1String("r")) && !parseReference(a.value(QLatin1String("r")), r, col)) {
            fail(error, QStringLiteral("单元格引用无效：") + a.value(QLatin1String("r")).toString());
            return false;
        }
        if (col >= XlsxWriter::MaxColumns) {
            fail(error, QStringLiteral("列号超过%1").arg(XlsxWriter::MaxColumns));
            return false;
        }
        nextColumn = col + 1;
        const QString type = a.value(QLatin1String("t")).toString();
        // A missing s attribute reads as 0, the first cell style.
        const int style = a.value(QLatin1String("s")).toInt();
        QString value;
        bool hasValue = false;
        QString inlineText;
        bool hasInline = false;
        // Reads the cell's children up to its own end tag. <v> and <is> are consumed whole and
        // anything else is skipped with its content, so an element nested inside cannot end the
        // loop early.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == u"v") {
                    value = xml.readElementText();
                    hasValue = true;
                } else if (xml.name() == u"is") {
                    inlineText = readStringItem(xml);
                    hasInline = true;
                } else {
                    xml.skipCurrentElement();  // formulas and extensions
                }
            } else if (xml.isEndElement() && xml.name() == u"c") {
                break;
            }
        }
        Cell cell;
        // An inline string is taken only from <is>. A <v> on an inlineStr cell is ignored, and
        // without <is> the cell stays empty.
        if (type == u"inlineStr") {
            if (hasInline) {
                cell.kind = Cell::Text;
                cell.text = inlineText;
            }
        } else if (!hasValue || value.isEmpty()) {
            continue;  // no value, or a formula without a cached result (as openpyxl writes them: <v></v>)
        } else if (type == u"s") {
            bool ok = false;
            const int index = value.trimmed().toInt(&ok);
            // A shared-string index outside the table fails the whole sheet rather than giving a
            // blank.
            if (!ok || index < 0 || index >= shared.size()) {
                fail(error, QStringLiteral("共享字符串索引无效：") + value);
                return false;
            }
            cell.kind = Cell::Text;
            cell.text = shared[index];
        } else if (type == u"str") {
            cell.kind = Cell::Text;
            cell.text = value;
        } else if (type == u"b") {
            cell.kind = Cell::Boolean;
            // Anything but "1" reads as false.
            cell.number = value.trimmed() == u"1" ? 1 : 0;
        } else if (type == u"e") {
            cell.kind = Cell::Error;
            cell.text = value;
        } else if (type == u"d") {
            cell.kind = Cell::Date;
            cell.date = QDateTime::fromString(value, Qt::ISODateWithMs);
            // An ISO date that does not parse keeps its text instead of failing.
            if (!cell.date.isValid())
                cell = Cell{Cell::Text, value};
        } else {
            bool ok = false;
            const double number = value.trimmed().toDouble(&ok);  // the file's own XML number form
            if (!ok || !std::isfinite(number)) {
                fail(error, QStringLiteral("数值单元格无效：") + value);
                return false;
            }
            cell.number = number;
            // A style index past the table, or a workbook without styles, leaves the number a
            // number.
            if (style >= 0 && style < dateStyles.size() && dateStyles[style]) {
                cell.kind = Cell::Date;
                cell.date = SerialToDateTime(number, date1904);
            } else {
                cell.kind = Cell::Number;
            }
        }
        // Cells before any <row> that have no reference have row -1 and are dropped. cells counts
        // across all sheets, so MaxCells bounds the workbook, not one sheet.
        if (r >= 0 && !cell.isEmpty()) {
            if (++cells > MaxCells) {
                fail(error, QStringLiteral("单元格超过%1个").arg(MaxCells));
                return false;
            }
            sheet.set(r, col, std::move(cell));
        }
    }
    if (xml.hasError()) {
        fail(error, QStringLiteral("工作表格式错误：") + xmlPlace(xml));
        return false;
    }
    return true;
}

QString resolveTarget(const QString &target)
{
    // Targets are relative to xl/ unless they start with a slash. "worksheets/sheet1.xml" gives
    // "xl/worksheets/sheet1.xml", "/xl/a.xml" gives "xl/a.xml", and "../b.xml" drops the base to
    // give "b.xml".
    if (target.startsWith(u'/'))
        return target.mid(1);
    QString t = target;
    QString base = QStringLiteral("xl/");
    while (t.startsWith(QStringLiteral("../"))) {
        t = t.mid(3);
        base.clear();
    }
    return base + t;
}

std::optional<Workbook> readXlsx(const QString &fileName, QString *error)
{
    // Every refusal names the file: the message goes to the log of the import that failed.
    const auto refuse = [&](const QString &reason) {
        fail(error, QStringLiteral("工作簿 %1 不能读取：%2").arg(fileName, reason));
    };
    const QString overBudget = QStringLiteral("解压后超过%1字节").arg(MaxInflatedBytes);
    XlsxPackage package(fileName);
    if (!package.open()) {
        refuse(QStringLiteral("无法打开"));
        return std::nullopt;
    }
    // Both parts are required. A missing one is reported as an invalid workbook unless the budget
    // stopped the read.
    const auto workbookXml = package.part(QStringLiteral("xl/workbook.xml"));
    const auto relsXml = package.part(QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!workbookXml || !relsXml) {
        refuse(package.overBudget() ? overBudget : QStringLiteral("不是有效的Excel工作簿"));
        return std::nullopt;
    }
    // Maps relationship id to resolved part name, so that each <sheet> can find its worksheet
    // part.
    QHash<QString, QString> targets;
    {
        QXmlStreamReader xml(*relsXml);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"Relationship")
                targets.insert(xml.attributes().value(QLatin1String("Id")).toString(),
                               resolveTarget(xml.attributes().value(QLatin1String("Target")).toString()));
        }
        if (xml.hasError()) {
            refuse(QStringLiteral("关系表格式错误：") + xmlPlace(xml));
            return std::nullopt;
        }
    }
    struct SheetRef {
        QString name, part;
    };
    QVector<SheetRef> refs;
    bool date1904 = false;
    {
        QXmlStreamReader xml(*workbookXml);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"workbookPr") {
                const auto v = xml.attributes().value(QLatin1String("date1904"));
                // Takes "1" or "true" in any case. Any other value, or no workbookPr at all, keeps
                // the 1900 system.
                date1904 = v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0;
            } else if (xml.name() == u"sheet") {
                QString rid;
                for (const QXmlStreamAttribute &attr : xml.attributes()) {
                    if (attr.name() == u"id")  // r:id in the relationships namespace
                        rid = attr.value().toString();
                }
                // A sheet whose id has no relationship gets an empty part name and is handled
                // below as a sheet without cells.
                refs.push_back({xml.attributes().value(QLatin1String("name")).toString(), targets.value(rid)});
            }
        }
        if (xml.hasError()) {
            refuse(QStringLiteral("工作簿格式错误：") + xmlPlace(xml));
            return std::nullopt;
        }
    }
    QString reason;
    QStringList shared;
    // Shared strings and styles are optional parts. Without them a shared-string index fails its
    // sheet and no style marks a date.
    if (const auto sst = package.part(QStringLiteral("xl/sharedStrings.xml"))) {
        auto strings = readSharedStrings(*sst, &reason);
        if (!strings) {
            refuse(reason);
            return std::nullopt;
        }
        shared = std::move(*strings);
    }
    QVector<bool> dateStyles;
    if (const auto styles = package.part(QStringLiteral("xl/styles.xml"))) {
        auto read = readDateStyles(*styles);
        if (!read) {
            refuse(QStringLiteral("样式表格式错误"));
            return std::nullopt;
        }
        dateStyles = std::move(*read);
    }
    // A part refused by the budget looks like a missing optional part above, so the budget is
    // checked here before going on.
    if (package.overBudget()) {
        refuse(overBudget);
        return std::nullopt;
    }

    Workbook book;
    int cells = 0;
    // Sheets are read in workbook order; the first sheet that fails refuses the whole workbook.
    for (const SheetRef &ref : refs) {
        Sheet sheet;
        sheet.name = ref.name;
        const auto bytes = ref.part.isEmpty() ? std::nullopt : package.part(ref.part);
        if (package.overBudget()) {
            refuse(overBudget);
            return std::nullopt;
        }
        if (!bytes) {
            // Chart sheets and dialog sheets have no cells.
            if (!ref.part.contains(QStringLiteral("worksheets/"))) {
                book.sheets.push_back(sheet);
                continue;
            }
            refuse(QStringLiteral("找不到工作表 ") + ref.name);
            return std::nullopt;
        }
        if (!readWorksheet(*bytes, shared, dateStyles, date1904, sheet, cells, &reason)) {
            refuse(QStringLiteral("工作表 %1：%2").arg(ref.name, reason));
            return std::nullopt;
        }
        book.sheets.push_back(std::move(sheet));
    }
    return book;
}

// ---- .xls -----------------------------------------------------------------------------------------------------

// The lines of quillfield-xls (platform/xls/BiffWorkbook.h) as a workbook. They come from another process that
// parsed outside bytes, so they are read as outside input too: every number is checked and every count bounded.
class XlsAnswer
{
public:
    // Keeps a reference to the answer bytes, so these must outlive the reader; readXls uses it
    // within one expression.
    explicit XlsAnswer(const QByteArray &lines) : lines_(lines) {}

    // nullopt with the reason; `tooMany` when the cells are beyond the bound.
    std::optional<Workbook> read(QString &reason, bool &tooMany)
    {
        // The general reason is set first. Every nullopt keeps it, except too many cells, which
        // the caller reports through tooMany.
        reason = QStringLiteral("读取程序的回答无效");
        Workbook book;
        QVector<bool> dateStyles;
        bool date1904 = false;
        int cells = 0;
        QByteArrayView line;
        // The first line must be exactly the header, and "end" must be the last line, so an answer
        // that is cut short or has more lines after "end" is refused.
        if (!nextLine(line) || line != "quillfield-xls 1")
            return std::nullopt;
        while (nextLine(line)) {
            if (line == "end") {
                if (pos_ == lines_.size())
                    return book;
                break;
            }
            // A line is a tag and space-separated fields. "C 3 4 0 t abc" puts the text abc at row
            // index 3, column 4, with cell style 0, into the last sheet declared by an S line.
            Fields f(line);
            const QByteArrayView tag = f.next();
            bool ok = false;
            if (tag == "1904") {
                const QByteArrayView value = f.next();
                date1904 = value == "1";
                ok = date1904 || value == "0";
            } else if (tag == "X" && dateStyles.size() < 0x10000) {
                const int id = f.next().toInt(&ok);
                dateStyles << (ok && IsDateFormat(id, unescaped(f.rest())));
            } else if (tag == "S" && book.sheets.size() < 0x10000) {
                f.next();  // worksheet or other: both are sheets, as in .xlsx
                Sheet sheet;
                sheet.name = unescaped(f.rest());
                book.sheets.push_back(std::move(sheet));
                ok = true;
            } else if (tag == "C" && !book.sheets.isEmpty()) {
                bool rowOk = false, columnOk = false, xfOk = false;
                const uint row = f.next().toUInt(&rowOk), column = f.next().toUInt(&columnOk);
                const uint xf = f.next().toUInt(&xfOk);
                const QByteArrayView kind = f.next();
                std::optional<Cell> cell;
                if (rowOk && columnOk && xfOk && row <= 0xFFFF && column <= 0xFFFF && kind.size() == 1)
                    cell = toCell(kind[0], unescaped(f.rest()), xf < uint(dateStyles.size()) && dateStyles[xf], date1904);
                if (cell) {
                    if (++cells > MaxCells) {
                        tooMany = true;
                        return std::nullopt;
                    }
                    book.sheets.last().set(int(row), int(column), std::move(*cell));
                    ok = true;
                }
            }
            // A line that was not taken ends the loop, and leaving the loop without "end" gives
            // nullopt.
            if (!ok)
                break;
        }
        return std::nullopt;
    }

private:
    // The space-separated fields of a line, one after the other, and the text after those taken.
    class Fields
    {
    public:
        explicit Fields(QByteArrayView line) : line_(line) {}
        // Returns the text up to the next space and moves past that space. At the end of the line
        // it returns an empty view, so a missing field reads as empty and fails its check: on
        // "1904 1" it gives "1904", then "1", then an empty view.
        QByteArrayView next()
        {
            const char *begin = line_.begin() + at_;
            const char *space = std::find(begin, line_.end(), ' ');
            at_ = space == line_.end() ? line_.size() : space - line_.begin() + 1;
            return QByteArrayView(begin, space);
        }
        // Whatever follows the fields taken so far, spaces included.
        QByteArrayView rest() const { return line_.sliced(at_); }

    private:
        QByteArrayView line_;
        qsizetype at_ = 0;
    };

    // Every line ends with a line feed: an answer cut short is no answer.
    bool nextLine(QByteArrayView &line)
    {
        const qsizetype end = lines_.indexOf('\n', pos_);
        if (end < 0)
            return false;
        // The line leaves out its line feed; pos_ then points at the first byte of the next line.
        line = QByteArrayView(lines_).sliced(pos_, end - pos_);
        pos_ = end + 1;
        return true;
    }
    static QString unescaped(QByteArrayView text)
    {
        // A backslash escapes the next byte: backslash-n becomes a line feed, any other pair gives
        // its second byte, and a lone backslash at the end stays. The bytes are then decoded as
        // UTF-8.
        QByteArray plain;
        plain.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size()) {
                ++i;
                plain += text[i] == 'n' ? '\n' : text[i];
            } else {
                plain += text[i];
            }
        }
        return QString::fromUtf8(plain);
    }
    static std::optional<Cell> toCell(char kind, const QString &value, bool dateStyle, bool date1904)
    {
        Cell cell;
        // Only the kinds t, e, b and n make a cell. A boolean must be exactly 0 or 1 and a number
        // must be finite; anything else makes the line invalid.
        switch (kind) {
        case 't':
            cell.kind = Cell::Text;
            cell.text = value;
            return cell;
        case 'e':
            cell.kind = Cell::Error;
            cell.text = value;
            return cell;
        case 'b':
            if (value != u"0" && value != u"1")
                return std::nullopt;
            cell.kind = Cell::Boolean;
            cell.number = value == u"1" ? 1 : 0;
            return cell;
        case 'n': {
            bool ok = false;
            cell.number = value.toDouble(&ok);
            if (!ok || !std::isfinite(cell.number))
                return std::nullopt;
            // A number in a date format is a date, as in .xlsx.
            cell.kind = dateStyle ? Cell::Date : Cell::Number;
            if (dateStyle)
                cell.date = SerialToDateTime(cell.number, date1904);
            return cell;
        }
        default:
            return std::nullopt;
        }
    }

    const QByteArray &lines_;
    qsizetype pos_ = 0;
};

QString &xlsReaderOverride()
{
    // A static inside the function, so the path exists at first use; an empty path means the
    // default helper.
    static QString path;
    return path;
}

// Why the reader could not read a workbook, for the operator. The reader and the helper runner speak English
// (libgsf's and the records' own terms), which is not shown as it is.
QString xlsFailure(const HelperProcess::Outcome &answer)
{
    // Process states that carry a message of their own are answered here; a run that finished is
    // explained from the helper's output.
    switch (answer.status) {
    case HelperProcess::Outcome::NotStarted:
        return QStringLiteral("读取程序quillfield-xls无法启动");
    case HelperProcess::Outcome::Crashed:
        return QStringLiteral("文件内容异常，读取程序中途退出");
    case HelperProcess::Outcome::TimedOut:
        return QStringLiteral("读取时间过长");
    case HelperProcess::Outcome::OutputTooLarge:
    case HelperProcess::Outcome::Finished:
        break;
    }
    // A failure line is "! " plus text at the start of the output. Only its first line is matched,
    // by prefix, against the known reasons, and anything else is reported as a damaged workbook.
    const QByteArray said = answer.output.startsWith("! ") ? answer.output.mid(2).split('\n').first() : QByteArray();
    static const std::pair<const char *, const char *> reasons[] = {
        {"no OLE2 compound file", "不是Excel 97-2003工作簿文件"},
        {"no workbook stream", "文件中没有工作簿"},
        {"the workbook is encrypted", "工作簿设置了密码"},
        {"BIFF version", "Excel版本太旧，不能读取"},
        {"the file is larger", "文件太大"},
    };
    for (const auto &[english, chinese] : reasons) {
        if (said.startsWith(english))
            return QString::fromUtf8(chinese);
    }
    return QStringLiteral("工作簿内容已损坏");
}

// The workbook is parsed by quillfield-xls in a process of its own: the libraries that read the OLE2 container
// and the records are not ours, and a hostile file must not reach this process's memory.
std::optional<Workbook> readXls(const QString &fileName, QString *error)
{
    // refuse reports a failure of the file or of the helper, beyond a bound that was passed; the
    // two messages have different shapes.
    const auto refuse = [&](const QString &reason) {
        fail(error, QStringLiteral("无法读取Excel文件（%1）：").arg(reason) + fileName);
        return std::nullopt;
    };
    const auto beyond = [&](const QString &reason) {
        fail(error, QStringLiteral("工作簿 %1 不能读取：%2").arg(fileName, reason));
        return std::nullopt;
    };
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("无法打开文件"));
    // The size is checked before readAll, so an oversize file is never loaded into memory.
    if (file.size() > MaxXlsBytes)
        return beyond(QStringLiteral("文件超过%1字节").arg(MaxXlsBytes));
    const QByteArray bytes = file.readAll();
    file.close();

    HelperProcess::Limits limits;
    limits.timeMs = XlsTimeLimitMs;
    limits.maxOutputBytes = MaxXlsAnswerBytes;
    // The helper gets the file's bytes and the two bounds as arguments, and runs under a time
    // limit and an output limit.
    const HelperProcess::Outcome answer = HelperProcess::Run(
        XlsReaderProgram(), {QString::number(MaxXlsBytes), QString::number(MaxCells)}, bytes, limits);
    const QString tooManyCells = QStringLiteral("单元格超过%1个").arg(MaxCells);
    // Bounds are checked before succeeded(), so they are reported as limits rather than as a
    // damaged file. The helper signals too many cells through its exit code.
    if (answer.status == HelperProcess::Outcome::OutputTooLarge)
        return beyond(QStringLiteral("读取结果超过%1字节").arg(MaxXlsAnswerBytes));
    if (answer.status == HelperProcess::Outcome::Finished && answer.exitCode == XlsTooManyCellsExit)
        return beyond(tooManyCells);
    if (!answer.succeeded())
        return refuse(xlsFailure(answer));
    QString reason;
    bool tooMany = false;
    std::optional<Workbook> book = XlsAnswer(answer.output).read(reason, tooMany);
    // The cell bound is applied to the parsed answer too, apart from the helper's own check.
    if (tooMany)
        return beyond(tooManyCells);
    if (!book)
        return refuse(reason);
    return book;
}

}  // namespace

QString XlsReaderProgram()
{
    // A path set through SetXlsReaderProgram wins; otherwise quillfield-xls is located through
    // HelperProcess::ProgramPath.
    return xlsReaderOverride().isEmpty() ? HelperProcess::ProgramPath(QStringLiteral("quillfield-xls"))
                                         : xlsReaderOverride();
}

void SetXlsReaderProgram(const QString &path)
{
    // An empty path restores the default helper.
    xlsReaderOverride() = path;
}

std::optional<Workbook> Read(const QString &fileName, QString *error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("无法打开文件：") + fileName);
        return std::nullopt;
    }
    // Only the first eight bytes are read to choose the reader. A file shorter than a signature
    // matches neither and is refused as not an Excel file.
    const QByteArray magic = f.read(8);
    f.close();
    if (magic.startsWith("PK\x03\x04"))
        return readXlsx(fileName, error);
    if (magic.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return readXls(fileName, error);
    fail(error, QStringLiteral("不是Excel文件：") + fileName);
    return std::nullopt;
}

}  // namespace Spreadsheet
