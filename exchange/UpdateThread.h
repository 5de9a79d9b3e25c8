#pragma once
// The online updates of the dictionaries. The file service prepares SQL files for the base dictionaries (mode 1),
// the standard-sample library (mode 2) and the inspected companies and farmers (mode 5); the station starts the
// maker's update program with their addresses, and for the library also writes the script UpdateFiles/Update.ini
// that names the database and the downloaded file. Producer and farmer names (mode 3) come as lists and are added
// to T_Producer and T_InspectedCompany here, every value bound; names added before a failure stay.
//
// The base-data update also runs on the main thread in the update-only run, which has no data module: it never
// touches the database.
#include "exchange/DownloadThread.h"
#include "exchange/FileServiceAccess.h"
#include "exchange/WaitFormSteps.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

// Progress gauges (progress bars of the main window); only the first is used. A gauge is driven through its
// properties "maximum", "value" and "visible" on the main thread, and a gauge that has gone is passed over.
using TGaugeList = QList<QPointer<QObject>>;

// What an update reads from the settings, on the thread that starts it.
struct UpdateSettings {
    FileServiceAccess service;  // of the first server
    QString serverAddress;      // the first server, with a trailing "/"
    QString stationID;
    QString stationPassword;
    QString softVersion;
    QString program;            // the update program in the program folder
    static UpdateSettings Read();
};

namespace OnlineUpdate {
// The fifteen base-data addresses of mode 1 (the folder "v2010M" + version + "/" + station + "/", the last file
// "update.ini") and the three of mode 5 (the folder without "v2010M").
QStringList BaseDataFiles(const UpdateSettings &settings);
QStringList UnitAndFarmerFiles(const UpdateSettings &settings);
// The standard-sample library's address on the first server.
QString StdLibAddress(const UpdateSettings &settings, const QString &fileName);
// Whether a file name from the server may go into the script and an address: no double quote, control
// character, "/" or "\", and only characters GBK holds (the script is GBK).
bool IsSafeFileName(const QString &fileName);
// The two lines of UpdateFiles/Update.ini in GBK: the connection string (the database has no password here) and
// the SQL file to run; CR LF after the first line only.
QByteArray StdLibScript(const QString &fileName);
QString ScriptFile();  // "UpdateFiles/Update.ini" in the program folder
// The update program's arguments: "1", the product identifier and the addresses joined by commas.
QStringList ProgramArguments(const QString &productID, const QStringList &addresses);
}  // namespace OnlineUpdate

// The base-data update: asks the first server to prepare the files and starts the update program with them.
// productArgument is the program's first command-line argument, the product identifier in market mode.
void RunBaseDataUpdate(const QString &productArgument, const WaitFormSteps &waitForm);
void RunBaseDataUpdate(const UpdateSettings &settings, const QString &productID, const WaitFormSteps &waitForm);

class TUpdateThread : public DownloadThread
{
    Q_OBJECT
public:
    // Reads the settings on the caller's thread; the modes are 1, 2, 3 and 5.
    explicit TUpdateThread(int mode, QObject *parent = nullptr);
    ~TUpdateThread() override;

    int Mode() const { return mode_; }
    // Set before the thread starts.
    void SetGauges(const TGaugeList &gauges) { gauges_ = gauges; }
    void SetWaitForm(const WaitFormSteps &waitForm) { waitForm_ = waitForm; }

protected:
    void run() override;

private:
    void runStdLib();
    void runUnitAndFarmer();
    void runProducersAndFarmers();

    int mode_;
    UpdateSettings settings_;
    QString productArgument_;
    TGaugeList gauges_;
    WaitFormSteps waitForm_;
};
