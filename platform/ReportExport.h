#pragma once
// The save formats of a prepared report: PDF (the pages as they print), HTML and CSV (";") as tables of the pages'
// text rows, XLSX (one sheet, texts as text) and RTF (the pages with every text, line and picture at its place).
#include "platform/ReportDocument.h"

#include <functional>
#include <optional>

namespace ReportExport {
enum class Format { Pdf, Html, Csv, Xlsx, Rtf };

struct FormatInfo {
    Format format;
    QString description;  // "PDF 文件"
    QString suffix;       // "pdf"
};
QList<FormatInfo> formats();
std::optional<Format> formatOfFile(const QString &path);

// Told before each page is written (the page from 0, and the number of pages); false stops the write.
using Progress = std::function<bool(int page, int pages)>;

// Writes the report page by page, each page laid out and written before the next; false with the reason in error
// when the file cannot be written. The file takes its name once whole (DurableFile): a write that `progress` stopped
// fails with DurableFile::CancelledText() and leaves the file as it was (or absent).
bool write(const PreparedReport &report, const QString &path, Format format, QString *error = nullptr,
           const Progress &progress = {});
bool write(const PreparedReport &report, const QString &path, QString *error = nullptr, const Progress &progress = {});

// The texts of a page grouped in rows (items whose tops lie within 1 mm), each row left to right.
QList<QStringList> tableRows(const ReportPage &page);
// The text formats in memory (write() writes them to the file page by page as it makes them).
QByteArray toCsv(const PreparedReport &report);
QString toHtml(const PreparedReport &report);
QByteArray toRtf(const PreparedReport &report);
}  // namespace ReportExport
