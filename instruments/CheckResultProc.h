#pragma once
// Loads, inserts, updates and auto-saves pesticide results (T_VRESULT, T_AUTOSAVE_VRESULT) and hands out sample
// numbers and result keys. A caller makes one for a save and drops it afterwards; it keeps no database object
// between calls, and every value travels as a bound parameter.
#include "instruments/ResultRecord.h"

#include <QString>

class TCheckResultProc
{
public:
    // The entry defaults: the current user, species and place from the remembered names ([AutoFillResultText]
    // Specials, Habitat; else the first row of the dictionary), the remembered company, producer, bar code and check
    // unit, and a new result key. A failing statement leaves `result` as it was.
    void LoadDefaults(ResultRecord &result);
    // The row with its species, place and unit names; VResultID -1 (logged "ExecSQLError") when the statement fails
    // or there is no such row. `result` is written in every case.
    void LoadResult(int vresultId, ResultRecord &result);
    // A new T_VRESULT row; the new VRESULTID goes into `result`. False when the database refused it (reported by
    // the data module).
    bool InsertResult(ResultRecord &result);
    // Rewrites the row `result.VResultID` (not its provider type); the three numbers are stored with two decimals.
    // False when the database refused it or the row no longer exists.
    bool UpdateResult(const ResultRecord &result);
    // Stores a result without the entry form. The running number is the day's highest for the provider type plus
    // one; a "PR202" result keeps the tester's own record number `indexNo`. The same channel, rate, second and
    // provider type stored before is not stored again, and that counts as success.
    bool AutoSaveResult(const ResultRecord &result, int indexNo);
    // "YYMM" of today and the next serial of `width` digits among the month's sample numbers of width + extra
    // digits after the prefix.
    QString NextSampleNo(int width, int extra);

private:
    ResultRecord record_;
};
