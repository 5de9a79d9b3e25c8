/*
 * Writes an .xlsx workbook through libxlsxwriter into a hidden partial file beside the target,
 * renamed over it by close. The constructor creates the workbook, and addSheet or setCurrentSheet
 * picks the sheet the write calls fill. After the first failure, errorText keeps that failure's
 * message and close returns false. Text cells share one text format, and each date format code
 * gets one format, reused.
 */
#include "platform/XlsxWriter.h"

#include "platform/DurableFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <vector>
#include <xlsxwriter.h>

struct XlsxWriter::Impl {
    QString fileName;
    QString partial;  // where the workbook is written until it is complete
    lxw_workbook *book = nullptr;
    lxw_worksheet *sheet = nullptr;
    std::vector<lxw_worksheet *> sheets;
    int current = -1;
    lxw_format *textFormat = nullptr;
    QStringList names;
    QHash<QString, lxw_format *> dateFormats;
    QByteArray folder;  // the temporary files of a workbook written row by row
    QByteArray cell;    // a text handed over in UTF-8, with its terminating zero
    QString error;
    bool failed = false;

    // Turns a libxlsxwriter result into true on success. On failure, only the first failure's
    // message is kept, prefixed with what was being done.
    bool check(lxw_error rc, const char *what)
    {
        if (rc == LXW_NO_ERROR)
            return true;
        if (!failed)
            error = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(lxw_strerror(rc)));
        failed = true;
        return false;
    }
    bool fail(const QString &text)
    {
        if (!failed)
            error = text;
        failed = true;
        return false;
    }
};

XlsxWriter::XlsxWriter(const QString &fileName, Mode mode)
    : d(std::make_unique<Impl>())
{
    // Written beside its name and renamed when complete: after a power cut the name holds a whole workbook.
    d->fileName = fileName;
    const QFileInfo target(fileName);
    // For example, /data/out.xlsx is written as /data/.out.xlsx.part.
    d->partial = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    // A partial file left from an interrupted write is removed before a new one is started.
    QFile::remove(d->partial);
    if (mode == Mode::RowByRow) {
        // The rows wait in files beside the workbook, on its disk, not in a /tmp that may live in memory.
        d->folder = QFile::encodeName(target.absolutePath());
        lxw_workbook_options options{};
        // In constant memory mode, libxlsxwriter keeps only the current row in memory and writes
        // earlier rows to temporary files in tmpdir.
        options.constant_memory = LXW_TRUE;
        // The options point into folder, which Impl keeps for as long as the workbook lives.
        options.tmpdir = d->folder.data();
        d->book = workbook_new_opt(QFile::encodeName(d->partial).constData(), &options);
    } else {
        d->book = workbook_new(QFile::encodeName(d->partial).constData());
    }
    if (!d->book) {
        d->fail(QStringLiteral("无法创建工作簿：") + fileName);
        return;
    }
    d->textFormat = workbook_add_format(d->book);
    // "@" is the text number format, applied to every text cell written here.
    format_set_num_format(d->textFormat, "@");
}

XlsxWriter::~XlsxWriter()
{
    if (d->book) {
        workbook_close(d->book);  // an unclosed writer still frees what it holds
        // After close, book is null, so this only drops the partial file of a writer that was
        // never closed.
        QFile::remove(d->partial);
    }
}

QString XlsxWriter::SafeSheetName(const QString &name, const QStringList &taken)
{
    QString n = name;
    // Characters forbidden in sheet names become underscores, and apostrophes at either end are
    // stripped.
    for (QChar &c : n) {
        if (QStringView(u"[]:*?/\\").contains(c))
            c = u'_';
    }
    while (n.startsWith(u'\''))
        n.remove(0, 1);
    while (n.endsWith(u'\''))
        n.chop(1);
    n = n.left(MaxSheetNameLength);
    // An all-blank name gives an empty result, which addSheet replaces with a default name.
    if (n.trimmed().isEmpty())
        return {};
    auto isTaken = [&](const QString &candidate) {
        return std::any_of(taken.begin(), taken.end(), [&](const QString &t) {
            return t.compare(candidate, Qt::CaseInsensitive) == 0;
        });
    };
    QString candidate = n;
    // Taken names are compared case-insensitively. A clash gets a numbered suffix kept within the
    // length limit: with "Data" taken, "Data" becomes "Data(2)", then "Data(3)" if that is taken
    // too.
    for (int k = 2; isTaken(candidate); ++k) {
        const QString suffix = QStringLiteral("(%1)").arg(k);
        candidate = n.left(MaxSheetNameLength - suffix.size()) + suffix;
    }
    return candidate;
}

bool XlsxWriter::addSheet(const QString &name)
{
    if (!d->book)
        return false;
    QString safe = SafeSheetName(name, d->names);
    if (safe.isEmpty()) {
        // Excel's default names; skip those a named sheet already took.
        for (int k = int(d->names.size()) + 1; safe.isEmpty() || d->names.contains(safe, Qt::CaseInsensitive); ++k)
            safe = QStringLiteral("Sheet%1").arg(k);
    }
    const QByteArray utf8 = safe.toUtf8();
    // libxlsxwriter checks the name before the sheet is added, so a rejected name adds nothing.
    if (!d->check(workbook_validate_sheet_name(d->book, utf8.constData()), "sheet name"))
        return false;
    d->sheet = workbook_add_worksheet(d->book, utf8.constData());
    if (!d->sheet)
        return d->fail(QStringLiteral("无法添加工作表：") + safe);
    d->names << safe;
    d->sheets.push_back(d->sheet);
    // A new sheet becomes the current one.
    d->current = int(d->sheets.size()) - 1;
    return true;
}

QString XlsxWriter::currentSheetName() const
{
    // An empty name when no sheet has been added (current is -1).
    return d->names.value(d->current);
}

bool XlsxWriter::setCurrentSheet(int index)
{
    if (!d->book || index < 0 || index >= int(d->sheets.size()))
        return d->fail(QStringLiteral("没有工作表%1").arg(index + 1));
    d->sheet = d->sheets[size_t(index)];
    d->current = index;
    return true;
}

bool XlsxWriter::setAllColumnsText()
{
    if (!d->sheet)
        return d->fail(QStringLiteral("没有工作表"));
    // Gives every column, 0 to MaxColumns - 1, the default width and the text format.
    return d->check(worksheet_set_column(d->sheet, 0, MaxColumns - 1, LXW_DEF_COL_WIDTH, d->textFormat),
                    "set column");
}

bool XlsxWriter::writeText(int row, int column, const QString &text)
{
    if (!d->sheet)
        return d->fail(QStringLiteral("没有工作表"));
    if (text.size() > MaxTextLength)
        return d->fail(QStringLiteral("单元格文本超过%1个字符").arg(MaxTextLength));
    if (text.isEmpty())
        return true;  // an empty text is an empty cell
    // The temporary UTF-8 copy lives until the end of the full expression, so the pointer stays
    // valid for the call.
    return d->check(worksheet_write_string(d->sheet, lxw_row_t(row), lxw_col_t(column), text.toUtf8().constData(),
                                           d->textFormat),
                    "write");
}

bool XlsxWriter::writeUtf8(int row, int column, QByteArrayView utf8)
{
    if (!d->sheet)
        return d->fail(QStringLiteral("没有工作表"));
    if (utf8.isEmpty())
        return true;
    // libxlsxwriter reads up to the zero and counts the characters against its limit itself.
    d->cell.truncate(0);  // the buffer is kept from cell to cell
    d->cell.append(utf8.data(), utf8.size());
    return d->check(worksheet_write_string(d->sheet, lxw_row_t(row), lxw_col_t(column), d->cell.constData(),
                                           d->textFormat),
                    "write");
}

bool XlsxWriter::writeNumber(int row, int column, double value)
{
    if (!d->sheet)
        return d->fail(QStringLiteral("没有工作表"));
    // No format: the cell takes the default one.
    return d->check(worksheet_write_number(d->sheet, lxw_row_t(row), lxw_col_t(column), value, nullptr), "write");
}

bool XlsxWriter::writeDateTime(int row, int column, const QDateTime &moment, const QString &numberFormat)
{
    if (!d->sheet)
        return d->fail(QStringLiteral("没有工作表"));
    // An invalid moment writes nothing and counts as success.
    if (!moment.isValid())
        return true;
    // The reference into the hash creates a null entry on the first use of a format code, which is
    // then filled once.
    lxw_format *&format = d->dateFormats[numberFormat];
    if (!format) {
        format = workbook_add_format(d->book);
        format_set_num_format(format, numberFormat.toUtf8().constData());
    }
    const QDate date = moment.date();
    const QTime time = moment.time();
    lxw_datetime dt{date.year(), date.month(), date.day(), time.hour(), time.minute(),
                    time.second() + time.msec() / 1000.0};
    return d->check(worksheet_write_datetime(d->sheet, lxw_row_t(row), lxw_col_t(column), &dt, format), "write");
}

bool XlsxWriter::close()
{
    if (!d->book)
        return false;
    lxw_workbook *book = d->book;
    // Clearing book first means a second close returns false and the destructor does not close
    // again.
    d->book = nullptr;
    d->sheet = nullptr;
    const lxw_error rc = workbook_close(book);
    d->check(rc, "close");
    QString placing;
    // The rename happens only when nothing failed, including the library's own close.
    if (!d->failed && !DurableFile::Rename(d->partial, d->fileName, true, &placing))
        d->fail(QStringLiteral("无法保存工作簿：") + placing);
    // On any failure the partial file is removed and the target name is not touched.
    if (d->failed)
        QFile::remove(d->partial);
    return !d->failed;
}

QString XlsxWriter::errorText() const
{
    return d->error;
}
