#pragma once
// The save formats of a prepared report: PDF (the pages as they print), HTML and CSV (";") as tables of the pages'
// text rows, XLSX (one sheet, texts as text) and RTF (the pages with every text, line and picture at its place).
#include "platform/ReportDocument.h"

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

// Writes the report; false with the reason in error when the file cannot be written.
bool write(const PreparedReport &report, const QString &path, Format format, QString *error = nullptr);
bool write(const PreparedReport &report, const QString &path, QString *error = nullptr);

// The texts of a page grouped in rows (items whose tops lie within 1 mm), each row left to right.
QList<QStringList> tableRows(const ReportPage &page);
QByteArray toCsv(const PreparedReport &report);
QString toHtml(const PreparedReport &report);
QByteArray toRtf(const PreparedReport &report);
}  // namespace ReportExport
