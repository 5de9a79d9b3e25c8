#pragma once
// What every report of the library shares: its start and exit around each call, the pass threshold of inhibition
// rates, the empty-field mark of Word documents, the time stamp of generated files and the plain message box.
#include <QString>
#include <QStringList>

struct ReportHost;

namespace reportslib {

// Start: installs the program's presenter, preview and opener, and for a call the program follows its progress
// (WorkProgress) and cancel (DurableFile::CancelScope: statements end, documents do not take their names); creates
// the data module and connects. A database that cannot be opened is shown and logged, and the program is asked to
// end (queued); the call still runs.
void Start(const ReportHost *host);
// Exit: closes the connection and frees the data module; safe to call twice.
void Exit();

// [CheckPesticideOptions] RateNow, read at each use; 50 for a text that is no number or lies outside 0 to 100.
double PassThreshold();
// The threshold as it is printed beside the verdicts it decides.
QString PassThresholdText();
// "合格" when the threshold is greater than the rate, else "不合格" (a rate equal to the threshold fails).
QString Verdict(double rate);

// For Word documents: a text that is empty or "0" after trimming becomes "───".
QString EmptyFieldMark(const QString &text);
// The values joined with separator, a line break ("\r\n") in place of the separator after the breakRow-th value
// (breakRow 0: no break). The lists of the Word documents.
QString JoinValues(const QStringList &values, int breakRow, const QString &separator);
// "yyMMddhhmmsszzz" of the clock's current moment.
QString TimeStamp();
// The folder of generated documents: TMP/ of the program folder (the one folder the program and the library
// call TMP\ and tmp\). Not created here.
QString TempFolder();
// A message box with OK only and no icon.
void ShowPlainMessage(const QString &text);

}  // namespace reportslib
