#pragma once
// The settings of the system options dialog, all in SysSetup.ini: the switches other parts of the program read,
// the start screen, and the upload servers with the station's credentials. A switch is on only when it reads "Y"
// exactly; the start screen is one of four names (compared without case), any other reads as none.
#include <QString>

struct SystemOptionsSettings {
    bool noNeedPassword = false;    // [systemOptions] NoNeedPassWD
    bool autoLoadContrast = true;   // [systemOptions] AutoLoadContrast
    bool noNotifyNoUpload = false;  // [systemOptions] NoNotifyNoupload
    bool saveAndClose = false;      // [SystemOptions] SaveAndClose
    bool finishAutoSave = false;    // [SystemOptions] FinishAutoSave
    bool autoFixCheckrate = false;  // [SystemOptions] AutoFixCheckrate
    bool useAudio = false;          // [SystemOptions] UseAudio
    bool secondServer = false;      // [SystemOptions] SecondServerActive
    // [SystemOptions] LoadFace: "norvex", "qcard", "gccheck", "othercheck", or empty for none.
    QString loadFace;
    QString address, stationID, stationPassword;                    // NetTransAddress, [System] MyRegID, MyRegPwd
    QString secondAddress, secondStationID, secondStationPassword;  // NetTransAddress1, MyRegID1, MyRegPwd1
    QString serviceUser, servicePassword;                           // [System] ServiceUser, ServicePW (shown only)

    static SystemOptionsSettings Read();
    // The refusal of the values (a message for MyApp::ShowInfo), or empty when they can be written.
    QString Refusal() const;
    // Writes the values in the dialog's order (switches, start screen, then the servers; the second server's only
    // when it is on); texts trimmed, nothing for the start screen when none is chosen. False when the settings file
    // could not be written.
    bool Write() const;
};
