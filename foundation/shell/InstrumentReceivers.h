#pragma once
// What the main window hands the windows that take the instrument component's events, one small interface per
// event (the events are those of TDATACheckerEvents). A window implements the interfaces of its kind beside its
// QWidget base; its kind in WindowKind names them, so that the registry marks it open only when it implements them
// all and the main window finds it as one of them:
//
//   if (auto *w = WindowRegistry::instance().window<PlateReceiver>(WindowKind::MK3Check))
//       w->ReceivePlateData(values, count);
//
// The compiler checks the name, the arguments and that the window implements it; a window that is not open is
// null, and the event is dropped or goes on to the next window of its route.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

// A plate of a microplate reader (OnReceiveMK3Data, OnReceiveDNM9602Data, OnReceiveDG5033AData,
// OnReceiveKHBST360Data, OnReceiveHZTM96HData, OnReceiveSF510CheckData): the values and their count as the reader
// sent them.
class PlateReceiver
{
public:
    virtual ~PlateReceiver() = default;
    virtual void ReceivePlateData(const QVector<double> &values, int count) = 0;
};

// A reader or tester acknowledged a command (OnMK3CommandSuccess, OnYXXPR8TCommandSuccess).
class CommandResultReceiver
{
public:
    virtual ~CommandResultReceiver() = default;
    virtual void HandleCommandSuccess() = 0;
};

// The MK-3 reading could not be read (OnReceiveMK3DataError); the component's text is not passed.
class DataErrorReceiver
{
public:
    virtual ~DataErrorReceiver() = default;
    virtual void HandleDataError() = 0;
};

// A plate of the KHB ST-360 reader could not be read (the component's OnInstrumentError for that driver).
class ReadErrorReceiver
{
public:
    virtual ~ReadErrorReceiver() = default;
    virtual void HandleReadError(const QString &text) = 0;
};

// The instrument sent nothing for the component's time-out (onReceiveNoneIn5Second): a window waiting for a
// reading stops waiting.
class SilenceReceiver
{
public:
    virtual ~SilenceReceiver() = default;
    virtual void HandleNoData() = 0;
};

// The SPR-88 testers: the SPR-88C's acknowledgement (OnReceiveSPR88CControl) and absorbances (OnReceiveSPR88CData),
// the SPR-88's result lines (OnReceiveSPR88Data).
class SPR88Receiver
{
public:
    virtual ~SPR88Receiver() = default;
    virtual void ReceiveSPR88CControl() = 0;
    // One absorbance per channel (value n - 1 for channel n).
    virtual void ReceiveSPR88CData(const QVector<double> &checkData) = 0;
    virtual void ReceiveSPR88Data(const QStringList &checkData, int checkDataLength) = 0;
};

// One frame of the YXXPR-8T's eight intensities (OnReceiveYXXPR8TData).
class YXXPR8TReceiver
{
public:
    virtual ~YXXPR8TReceiver() = default;
    virtual void ReceiveYXXPR8TData(const QVector<double> &values) = 0;
};

// Stored records a tester sends as texts (OnReceiveGDYN3085LoadData: "index,result,date-time" each).
class RecordReceiver
{
public:
    virtual ~RecordReceiver() = default;
    virtual void AddLoadedRecords(const QStringList &records, int count) = 0;
};

// The other-methods query as the Optizen photometers' panel: the link state (OnOptizen2120State), the unit of the
// 2120A's item (OnReceiveOptizen2120Unit), the item and unit a reading is stored with (OnReceiveOptizen2120Data)
// and the start button given back when the photometer falls silent (onReceiveNoneIn5Second).
class OptizenReceiver
{
public:
    virtual ~OptizenReceiver() = default;
    // The window was opened as the photometer's panel; otherwise it takes none of the calls below.
    virtual bool OptizenMode() const = 0;
    virtual QString OptizenItemName() const = 0;
    virtual QString OptizenUnit() const = 0;
    virtual void setOptizenUnit(const QString &unit) = 0;
    virtual void StartOptizenMeasurement() = 0;
    virtual void QueryOptizenItemUnit() = 0;
    // The start button "btnBeginCheck" enabled again.
    virtual void EnableBeginCheck() = 0;
};

// A query listing the records just stored from an instrument (OnReceiveOptizen2120Data,
// OnReceiveQELD10CheckData, OnReceiveANCCheckData): its list reopened on a selection of its own columns.
class ReopenableQuery
{
public:
    virtual ~ReopenableQuery() = default;
    virtual void ReopenQuery(const QString &select, const QVariantList &values) = 0;
};
