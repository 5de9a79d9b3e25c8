// Quillfield: the workstation program of a food-safety testing station.
#include "app/Startup.h"
#include "foundation/forms/Login1.h"
#include "foundation/forms/WidgetPresenter.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    WidgetPresenter presenter;
    Presenter::install(&presenter);

    Startup::Hooks hooks;
    hooks.setTitle = [](const QString &title) { QApplication::setApplicationDisplayName(title); };
    hooks.login = [] { return LoginUser() == mrOk; };
    hooks.runMainWindow = [] {
        QMainWindow window;
        window.setWindowTitle(QApplication::applicationDisplayName());
        window.show();
        return QApplication::exec();
    };
    Startup startup(std::move(hooks));
    return startup.Run(app.arguments().mid(1));
}
