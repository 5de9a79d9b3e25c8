// Calls the check accepts and refuses; the expected lines are in ../../NamedCallsCheck.cmake.
void calls(QObject *window, QObject *app, const char *method, std::function<void()> job)
{
    // A method named by a literal string, called at once in the caller's thread with one int
    // argument.
    QMetaObject::invokeMethod(window, "ReceivePlateData", Qt::DirectConnection, Q_ARG(int, 96));
    QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    QMetaObject::invokeMethod(window, [window] { window->deleteLater(); }, Qt::QueuedConnection);
    // The slot's name comes from the variable `method`, so which one runs is known only at run
    // time.
    QMetaObject::invokeMethod(
        qobject_cast<QWidget *>(window->parent()),
        method);
    QMetaObject::invokeMethod(app, std::move(job), Qt::QueuedConnection);
    // QMetaObject::invokeMethod(window, "InAComment");
    QMetaObject::invokeMethod(window, SLOT(close()));
    QMetaObject::invokeMethod(window, first ? "Start" : "Query");
}
