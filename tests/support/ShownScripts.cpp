/*
 * Holds the non-template parts of ShownScripts: collecting scripts whose ran flag is still false,
 * naming a hand-over site by file name and line (e.g. "FormTest.cpp:42"), and activating a window.
 */
#include "tests/support/ShownScripts.h"

#include <QApplication>
#include <QFileInfo>

QStringList ShownScripts::takeNotRun()
{
    QStringList notRun;
    for (const Script &script : scripts_)
        if (!*script.ran)
            notRun << script.where;
    scripts_.clear();
    return notRun;
}

QString ShownScripts::describe(const std::source_location &where)
{
    return QFileInfo(QString::fromUtf8(where.file_name())).fileName() + QLatin1Char(':')
           + QString::number(where.line());
}

void ShownScripts::activate(QWidget *window)
{
    QApplication::setActiveWindow(window);
}
