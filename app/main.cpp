// Quillfield: the workstation program of a food-safety testing station.
#include "app/Startup.h"
#include "app/mainwindow/CheckerComponent.h"
#include "app/mainwindow/MainForm.h"
#include "app/mainwindow/RegisterWindows.h"
#include "exchange/forms/Downloads.h"
#include "foodcheck/GCCheckResult.h"
#include "foundation/data/SavedDocument.h"
#include "foundation/shell/forms/Flash.h"
#include "foundation/shell/forms/Login1.h"
#include "foundation/shell/forms/WidgetPresenter.h"
#include "foundation/widgets/FocusFrameStyle.h"
#include "foundation/widgets/FocusReturn.h"
#include "foundation/widgets/WheelGuard.h"
#include "microplate/MBYModel.h"
#include "platform/HeapPolicy.h"
#include "platform/ProgramOptions.h"
#include "platform/forms/QtChartRenderer.h"
#include "platform/forms/ReportPreview.h"

#include <QApplication>
#include <QTimer>

namespace {
const ProgramOptions::Program Program{
    "quillfield", QUILLFIELD_VERSION,
    "usage: quillfield\n"
    "       quillfield Selvantis USERID\n"
    "       quillfield PRODUCT Update\n"
    "Starts the Quillfield workstation on its program folder: $QUILLFIELD_HOME, else the folder of the program.\n"
    "With Selvantis USERID it starts in market mode for that user, without a login; with PRODUCT Update it runs\n"
    "only the base-data update.\n"
    "\n"
    "  -h, --help  show this help and end\n"
    "  --version   show the version and end\n"
    "Qt's own options (one dash, such as -platform offscreen) are taken as Qt documents them.\n"};

// The arguments as given, before Qt has taken its own.
QStringList givenArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}
}  // namespace

int main(int argc, char **argv)
{
    HeapPolicy::ShareOneHeap();
    // Answered before anything is read or written, and without a display.
    if (const auto answer = ProgramOptions::AnswerHelpOrVersion(argc, argv, Program))
        return *answer;
    if (const QString unknown = CommandLine::UnknownOption(givenArguments(argc, argv), true); !unknown.isEmpty())
        return ProgramOptions::Refuse(Program, unknown.toLocal8Bit().constData());
    QApplication app(argc, argv);
    if (const QString unknown = CommandLine::UnknownOption(app.arguments().mid(1)); !unknown.isEmpty())
        return ProgramOptions::Refuse(Program, unknown.toLocal8Bit().constData());
    Startup::SetDesktopIdentity();
    // A wheel over a list that has no focus scrolls its form and changes nothing.
    WheelGuard::Install(&app);
    // A closed window hands the keys back to the window it came from; a list or grid with the keys shows them.
    FocusReturn::Install(&app);
    FocusFrameStyle::Install(&app);
    // Qt's standard buttons, file and print dialogs speak Chinese as the program does.
    const auto qtTranslation = WidgetPresenter::InstallQtTranslation();
    WidgetPresenter presenter;
    Presenter::install(&presenter);
    // The program's own prints: the preview (a workbook or HTML table it saves opens as the other exports do, or
    // the operator is told where it lies) and the charts' pictures.
    DialogReportViewer reportViewer(&SavedDocument::Open);
    ReportViewer::install(&reportViewer);
    QtChartRenderer chartRenderer;
    ChartRenderer::install(&chartRenderer);

    Startup::Hooks hooks;
    std::unique_ptr<TFrmFlash> splash;
    hooks.showSplash = [&splash] {
        splash = std::make_unique<TFrmFlash>();
        splash->ShowAndPaint();
    };
    hooks.closeSplash = [&splash] { splash.reset(); };
    hooks.createMicroplateModel = [] { MBYMod::CreateInstance(); };
    hooks.setTitle = [](const QString &title) { QApplication::setApplicationDisplayName(title); };
    // Start-up checks end the run once the first window that waits for the user is up: the login dialog (as on the
    // first start of a new program folder), else the main window.
    const bool exitWhenShown = qEnvironmentVariableIsSet("QUILLFIELD_EXIT_WHEN_SHOWN");
    bool endedAtLogin = false;
    hooks.login = [exitWhenShown, &endedAtLogin] {
        if (exitWhenShown)
            QTimer::singleShot(0, [&endedAtLogin] {
                if (auto *dialog = qobject_cast<TFrmLogin1 *>(QApplication::activeModalWidget())) {
                    endedAtLogin = true;
                    dialog->reject();
                }
            });
        return LoginUser() == mrOk;
    };
    hooks.runBaseDataUpdate = [](const QString &productArgument) { RunBaseDataUpdateBehindWaitForm(productArgument); };
    hooks.runMainWindow = [exitWhenShown] {
        RegisterProgramWindows();
        // The main window owns the instrument component and routes its events.
        TfrmMain window(std::make_unique<CheckerComponent>());
        window.showMaximized();
        if (exitWhenShown)
            QTimer::singleShot(0, &window, [] { QApplication::exit(0); });
        return QApplication::exec();
    };
    hooks.registerAutomation = [] { RegisterGCCheckResult(); };
    Startup startup(std::move(hooks));
    const int code = startup.Run(app.arguments().mid(1));
    return endedAtLogin ? 0 : code;
}
