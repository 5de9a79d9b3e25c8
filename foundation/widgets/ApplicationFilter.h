#pragma once
// A guard that watches the events of every widget of the program: one instance of its class, made and installed on
// the application the first time (later calls do nothing), freed with the application.
#include <QApplication>
#include <QPointer>

template <class Filter>
void InstallApplicationFilter(QApplication *application)
{
    static QPointer<QObject> installed;
    if (installed)
        return;
    installed = new Filter;
    installed->setParent(application);
    application->installEventFilter(installed);
}
