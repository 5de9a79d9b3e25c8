/*
 * Runs a Python script under /usr/bin/python3 in a child process. The script opens the workbook
 * with openpyxl in read-only mode and prints every sheet as JSON. Read then turns that JSON back
 * into Sheet values. The script drops the trailing empty cells of each row and the trailing empty
 * rows of each sheet, so the result does not depend on how far a sheet's recorded dimension
 * reaches.
 */
#include "tests/support/OpenpyxlReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace OpenpyxlReader {

namespace {
// Values as openpyxl gives them, as text; read-only mode streams the rows as a consumer of large files does.
const char *const Script = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1], read_only=True)
out = []
for sheet in book.worksheets:
    rows = []
    for row in sheet.iter_rows(values_only=True):
        cells = ["" if v is None else str(v) for v in row]
        while cells and cells[-1] == "":
            cells.pop()  # a sheet's dimension may reach beyond its cells (formatted columns)
        rows.append(cells)
    while rows and not rows[-1]:
        rows.pop()
    out.append({"name": sheet.title, "rows": rows})
json.dump(out, sys.stdout, ensure_ascii=False)
)";
}  // namespace

std::optional<QList<Sheet>> Read(const QString &path, QString *error)
{
    QProcess python;
    // Debian's interpreter, where python3-openpyxl lives, whatever python3 comes first on PATH.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(Script), path});
    // A run fails when it takes over two minutes, crashes or exits non-zero. The error then holds
    // the interpreter's stderr followed by QProcess's own error string.
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(python.readAllStandardError()) + python.errorString();
        return std::nullopt;
    }
    // Output that is not JSON gives a null document whose array() is empty, so the result is an
    // empty list rather than nullopt.
    const QJsonDocument json = QJsonDocument::fromJson(python.readAllStandardOutput());
    QList<Sheet> sheets;
    for (const QJsonValue &s : json.array()) {
        Sheet sheet;
        sheet.name = s.toObject().value(QStringLiteral("name")).toString();
        for (const QJsonValue &row : s.toObject().value(QStringLiteral("rows")).toArray()) {
            QStringList cells;
            for (const QJsonValue &cell : row.toArray())
                cells << cell.toString();
            sheet.rows << cells;
        }
        sheets << sheet;
    }
    return sheets;
}

}  // namespace OpenpyxlReader
