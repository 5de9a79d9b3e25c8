#pragma once
// What the test windows (pesticide channels, microplate readers) do to the main window: uncheck a channel action,
// tile the channel windows, show running values in the main status bar; and which page of 32-channel windows is
// visible. The main window is found by its component names (the form "frmMain", the actions "actFirst" ..
// "actEighth" and "WindowTileVertical1", the panels "StatusBar1Panel1" .., the page control "PageControl32Chl"), so
// the windows need no link to it; without a main window every call does nothing. What the windows ask of the main
// window itself goes through ChannelPanelHost, which the main window implements.
#include <QString>

class QLabel;
class QWidget;

// The main window's 32-channel panel and the instrument it is configured for.
class ChannelPanelHost
{
public:
    virtual ~ChannelPanelHost() = default;
    virtual int InstrumentDriverType() const = 0;
    virtual void ShowChannelPanel(bool visible) = 0;
};

namespace MainWindowLink {
QWidget *MainWindow();
// Channels 1..8 have an action in the channel menu; others do nothing.
void SetChannelActionChecked(int channel, bool checked);
void SetStatusText(int panel, const QString &text);
QString StatusText(int panel);
// Puts a text into a panel of the main window's status bar; a text longer than the bar is wide is cut there, so its
// whole stays under the pointer.
void ShowPanelText(QLabel *panel, const QString &text);
// The index of the visible page of the 32-channel page control "PageControl32Chl"; -1 without it.
int VisibleChannelPage();
// Shows the main window's 32-channel panel again when the configured instrument is the KRVZ517H tester.
void ShowChannelPanelForKRVZ517H();
// WindowTileVertical1, run once control returns to the event loop.
void TileWindowsVerticallyLater();
}  // namespace MainWindowLink
