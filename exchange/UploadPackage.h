#pragma once
// Upload packages: GBK text files that carry stored check records to the file web service.
//
//   line 1   0x14 0x13 0x12
//   line 2   station ID, 0x14, station password
//   line 3   format tag ("v2010_1", "v2010_uc1", "v2010_gc1", "v1DayReport", "v1MBYCheck")
//   then     one line per record, the values in a fixed column order separated by 0x14
//   then     for the formats with items: "[Items]" and one line per item
//
// Every line, the last included, ends with CR LF. The server reads columns by position: date-time columns are
// "yyyy-MM-dd hh:mm:ss" (an empty one is the zero date 1899-12-30 00:00:00), numbers are in the general form,
// and CR, LF and 0x14 are removed from values so that a value cannot break its line.
//
// Writers run on the calling thread with its connection of the data module (a window's worker, or the main
// thread). The condition is a where clause over the writer's table (or empty), appended after a blank; its values
// travel as bound parameters. A writer reports which records it packed, so that only those are marked sent, and
// each as a step of the calling thread's work (WorkProgress). The upload-date column carries the time the package
// was made: the writers only read, and a row's stored upload time changes only with its sent mark. A package written
// through is on the disk, with its name, before the writer returns. A file or database error raises AppError; the
// file then holds what was written before.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>

struct PackageResult {
    int result = 1;          // 1 written through; 0 when the user stopped it
    QStringList packedKeys;  // the key (first column) of every record written, in file order
    int skipped = 0;         // records the user chose to leave out
};

namespace UploadPackage {

inline constexpr char Separator = '\x14';

// "datatrans/UDF" + local time "yyMMddhhmmsszzz" + ".txt" in the program folder; creates the folder (owner only).
// Never an existing file: the name is reserved by creating the file empty (AppError when that fails).
QString NewPackagePath();
// An upload that could not be prepared (a package not written, a selection not opened): the user is told
// "上传失败，请检查系统设置！" and the error goes to the log under "DataNetSendError".
void ReportFailure(const std::exception &e);
// The text of one value as the package writes it (also used by the XML upload).
QString ValueText(const QVariant &value, bool dateTime);
// A value without CR LF pairs, lone CR or LF, or 0x14.
QString CleanText(const QString &text);
// The pesticide statement: the 27 package columns from T_VRESULT with its four left joins, plus `extra`
// column expressions; no condition.
QString PesticideSelect(const QStringList &extra = {});
// The FROM part of the pesticide statement: T_VRESULT with its place, species, little kind and user.
QString PesticideFrom();
// Whether column `index` of the pesticide statement is a date-time column.
bool PesticideColumnIsDate(int index);
// The column names of the pesticide statement, as the XML upload names its elements.
QStringList PesticideColumnNames(const QStringList &extra = {});

}  // namespace UploadPackage

PackageResult WritePesticidePackage(const QString &stationID, const QString &stationPassword,
                                    const QString &fileName, const QString &whereClause,
                                    const QVariantList &params = {});
PackageResult WriteOthersPackage(const QString &stationID, const QString &stationPassword, const QString &fileName,
                                 const QString &whereClause, const QVariantList &params = {});
PackageResult WriteGCPackage(const QString &stationID, const QString &stationPassword, const QString &fileName,
                             const QString &whereClause, const QVariantList &params = {});
PackageResult WriteDailyReportPackage(const QString &stationID, const QString &stationPassword,
                                      const QString &fileName, const QString &whereClause,
                                      const QVariantList &params = {});
PackageResult WriteMBYPackage(const QString &stationID, const QString &stationPassword, const QString &fileName,
                              const QString &whereClause, const QVariantList &params = {});
