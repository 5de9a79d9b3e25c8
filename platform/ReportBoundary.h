#pragma once
// What crosses between the program and the report library libNORVEXreports.so. Both sides include this header, so
// the layouts cannot drift apart. The caller owns every argument for the duration of the call; the library copies
// what it keeps.
//
// Two kinds of text cross and must not be mixed up:
// - narrow texts (const char *, UTF-8, zero-terminated): report expressions as the single result report and the
//   key lists receive them; a text literal comes enclosed in single quotes;
// - wide texts (const char16_t *, UTF-16, zero-terminated): values that print exactly as passed (batch rows).
// Open arrays of narrow texts travel as a pointer to the first element and the HIGHEST INDEX (count minus one).
// Date-times are doubles counting days since 1899-12-30 (the time is the fraction); -700000 means "no bound".
#include "platform/TextRows.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

class Presenter;
class ReportViewer;
class DocumentOpener;

extern "C" {

// TParamNames: a dynamic array of wide texts. A row of TParamValuesArr has the same layout.
struct TWideTextArray {
    const char16_t *const *items;
    int32_t length;
};
typedef TWideTextArray TParamNames;

// TParamValuesArr: one row of wide values per printed record, each row as long as the names.
struct TParamValuesArr {
    const TWideTextArray *rows;
    int32_t length;
};

// The caller's list of record keys, read only through its count and items.
struct TKeyList {
    const char *const *items;
    int32_t count;
};

// Handed to the library's start before every call: the program's presenter (message boxes), and the preview and
// document opener when the program replaces them (nullptr: the library's own). terminate asks the program to end
// (queued; the library never ends the process itself). From version 2, setClock gives the program's clock when it
// has been set (milliseconds since the epoch), else -1, so the library stamps its documents with the same time.
// From version 3, a call the program makes for a window's long work (on its worker) is followed and may be
// cancelled: the library reports its steps through progress (`done` of `total`, a total of 0 or less having no
// measure) and says what they count through describe (UTF-8, "%1" for the steps done and "%2" for the steps in all:
// rows read, pages laid out), and stops once cancelled is set: its statements end, a document it writes does not
// take its name, and its layout stops at the next page. The three are called on the thread of the call; cancelled
// is null when the call cannot be cancelled.
struct ReportHost {
    int32_t version;
    Presenter *presenter;
    ReportViewer *viewer;
    DocumentOpener *opener;
    void (*terminate)();
    int64_t (*setClock)();
    void (*progress)(int64_t done, int64_t total);
    void (*describe)(const char *steps);
    const std::atomic_bool *cancelled;
};

typedef void (*ReportLibraryStart)(const ReportHost *host);
typedef void (*ReportLibraryExit)();

typedef void (*ExportShowRpCheckResult)(void *appHandle, const char *const *names, int32_t namesHigh,
                                        const char *const *values, int32_t valuesHigh);
typedef void (*ExportNamesValues)(const TParamNames *names, const TParamValuesArr *values);
typedef void (*ExportKeys)(const TKeyList *ids);
typedef void (*ExportKeysTitle)(const TKeyList *ids, const char *title);
typedef void (*ExportStatistics)(double dateFrom, double dateTo, double rate, const char *checkUnit,
                                 const char *company);
typedef void (*ExportText)(const char *text);
typedef void (*ExportTwoTexts)(const char *first, const char *second);
typedef void (*ExportSampleRegistTable)(const char *prefix, const char *fromNo, const char *toNo, int32_t perRow);
typedef void (*ExportGCCheckReport)(const char *id, const char *reportNo, bool byProxy);
typedef void (*ExportMarketFee)(int32_t mode, const char *period, bool toExcel);
typedef void (*ExportMarketCT)(int32_t mode, const char *greatKind, const char *year);
}

namespace ReportBoundary {

inline constexpr int32_t HostVersion = 3;
inline constexpr const char *LibraryFileName = "libNORVEXreports.so";
inline constexpr const char *StartName = "NORVEXreportsStart";
inline constexpr const char *ExitName = "NORVEXreportsExit";
inline constexpr double NoDateBound = -700000;

// Owns the wide texts of a TParamNames (or of one row).
class WideTexts
{
public:
    explicit WideTexts(const QStringList &texts = {})
        : texts_(texts)
    {
        for (QString &t : texts_)
            t.detach();
        for (const QString &t : texts_)
            pointers_.push_back(reinterpret_cast<const char16_t *>(t.utf16()));
        array_.items = pointers_.data();
        array_.length = int32_t(pointers_.size());
    }
    WideTexts(const WideTexts &) = delete;
    WideTexts &operator=(const WideTexts &) = delete;
    const TWideTextArray *get() const { return &array_; }

private:
    QStringList texts_;
    std::vector<const char16_t *> pointers_;
    TWideTextArray array_{};
};

// Owns the rows of a TParamValuesArr. A text held on the heap crosses as it is (zero-terminated, and kept while the
// caller keeps its rows), so a text that several rows share (a batch of certificates holds a unit or a day once for
// all its results) crosses as one pointer; only a text of fixed or borrowed characters is copied, once.
class WideRows
{
public:
    explicit WideRows(const QList<QStringList> &rows)
        : rows_(rows)
    {
        qsizetype cells = 0;
        for (const QStringList &row : rows_)
            cells += row.size();
        pointers_.reserve(size_t(cells));
        QHash<std::pair<const QChar *, qsizetype>, const char16_t *> copied;
        for (const QStringList &row : rows_) {
            arrays_.push_back({pointers_.data() + pointers_.size(), int32_t(row.size())});
            for (const QString &text : row) {
                if (text.data_ptr().isMutable()) {
                    pointers_.push_back(reinterpret_cast<const char16_t *>(text.constData()));
                    continue;
                }
                auto at = copied.constFind({text.constData(), text.size()});
                if (at == copied.constEnd()) {
                    copies_.push_back(QString(text.constData(), text.size()));
                    at = copied.insert({text.constData(), text.size()},
                                       reinterpret_cast<const char16_t *>(copies_.back().utf16()));
                }
                pointers_.push_back(*at);
            }
        }
        array_.rows = arrays_.data();
        array_.length = int32_t(arrays_.size());
    }
    WideRows(const WideRows &) = delete;
    WideRows &operator=(const WideRows &) = delete;
    const TParamValuesArr *get() const { return &array_; }

private:
    const QList<QStringList> rows_;  // shares the caller's texts, so that they stay while they cross
    std::deque<QString> copies_;
    std::vector<const char16_t *> pointers_;
    std::vector<TWideTextArray> arrays_;
    TParamValuesArr array_{};
};

// Owns an array of narrow (UTF-8) texts.
class NarrowTexts
{
public:
    explicit NarrowTexts(const QStringList &texts)
    {
        for (const QString &t : texts)
            bytes_.push_back(t.toUtf8());
        for (const QByteArray &b : bytes_)
            pointers_.push_back(b.constData());
        keys_.items = pointers_.data();
        keys_.count = int32_t(pointers_.size());
    }
    const char *const *data() const { return pointers_.data(); }
    int32_t highIndex() const { return int32_t(pointers_.size()) - 1; }
    const TKeyList *keys() const { return &keys_; }

private:
    std::vector<QByteArray> bytes_;
    std::vector<const char *> pointers_;
    TKeyList keys_{};
};

inline QString narrow(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

inline QString wide(const char16_t *text)
{
    return text ? QString::fromUtf16(text) : QString();
}

inline QStringList toList(const TWideTextArray *array)
{
    QStringList out;
    if (array && array->items)
        for (int32_t i = 0; i < array->length; ++i)
            out.append(wide(array->items[i]));
    return out;
}

// The rows held compactly: a text that rows share is held once. A text that crosses as one pointer for several rows
// is found by its pointer after the first, at once where the row before has it in the same place.
inline TextRows toTextRows(const TParamValuesArr *values)
{
    TextRows out;
    QHash<const char16_t *, int32_t> crossed;
    std::vector<std::pair<const char16_t *, int32_t>> above;  // the row before's pointers and their places
    if (!values || !values->rows)
        return out;
    qsizetype cells = 0;
    for (int32_t i = 0; i < values->length; ++i)
        cells += values->rows[i].items ? values->rows[i].length : 0;
    out.reserve(values->length, cells);
    for (int32_t i = 0; i < values->length; ++i) {
        out.startRow();
        const TWideTextArray &row = values->rows[i];
        for (int32_t j = 0; row.items && j < row.length; ++j) {
            const char16_t *text = row.items[j];
            if (size_t(j) >= above.size())
                above.resize(size_t(j) + 1, {nullptr, -1});
            auto &same = above[size_t(j)];
            if (same.second < 0 || same.first != text) {
                auto known = crossed.constFind(text);
                if (known == crossed.constEnd())
                    known = crossed.insert(text, out.hold(text ? QStringView(text) : QStringView()));
                same = {text, *known};
            }
            out.addHeld(same.second);
        }
    }
    out.squeeze();
    return out;
}

inline QStringList toList(const char *const *texts, int32_t highIndex)
{
    QStringList out;
    if (texts)
        for (int32_t i = 0; i <= highIndex; ++i)
            out.append(narrow(texts[i]));
    return out;
}

inline QStringList toList(const TKeyList *keys)
{
    return keys ? toList(keys->items, keys->count - 1) : QStringList();
}

}  // namespace ReportBoundary
