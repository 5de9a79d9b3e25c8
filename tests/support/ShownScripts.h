#pragma once
// Scripts that a test hands to a window to run once the window is up (a modal dialog's hook, started by a
// zero-delay timer). A test whose checks sit in such a script would pass without checking anything if the window
// never came up, so every script handed over is recorded with the line that handed it over, and the program-folder
// fixture fails the test for each script that has not run by its end.
#include <QString>
#include <QStringList>
#include <QTimer>

class QWidget;

#include <functional>
#include <memory>
#include <source_location>
#include <vector>

class ShownScripts
{
public:
    // `script`, wrapped so that its run is recorded; `where` names it when it never runs.
    template <typename Form>
    std::function<void(Form &)> track(std::function<void(Form &)> script, const std::source_location &where)
    {
        auto ran = std::make_shared<bool>(false);
        scripts_.push_back({ran, describe(where)});
        return [ran, script = std::move(script)](Form &form) {
            *ran = true;
            script(form);
        };
    }
    // Hooks `script` into the modal dialog Form's beforeExec, to run once the dialog's loop has started.
    template <typename Form>
    void whenShown(std::function<void(Form &)> script,
                   const std::source_location &where = std::source_location::current())
    {
        Form::beforeExec = [script = track(std::move(script), where)](Form &form) {
            QTimer::singleShot(0, &form, [&form, script] { script(form); });
        };
    }
    // As whenShown, with the dialog made the active window first, as a window manager makes it (keys and window
    // shortcuts go to the active window).
    template <typename Form>
    void whenActive(std::function<void(Form &)> script,
                    const std::source_location &where = std::source_location::current())
    {
        whenShown<Form>(
            [script = std::move(script)](Form &form) {
                activate(&form);
                script(form);
            },
            where);
    }
    // Where the scripts that have not run were handed over; forgets every script.
    QStringList takeNotRun();

private:
    static QString describe(const std::source_location &where);
    static void activate(QWidget *window);

    struct Script {
        std::shared_ptr<bool> ran;
        QString where;
    };
    std::vector<Script> scripts_;
};
