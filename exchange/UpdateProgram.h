#pragma once
// The maker's update program, which lies outside the system: the live update and the online updates start it
// with their arguments and take no notice of its outcome. It is started only from the program folder, detached,
// with every argument as an entry of its own (no shell reads them). Tests install a starter that records instead.
#include <QString>
#include <QStringList>
#include <functional>

namespace UpdateProgram {
using Starter = std::function<bool(const QString &program, const QStringList &arguments, const QString &folder)>;

// [System] LiveUpdateProgram, default "VeltroLiveUpdate": the program's file name in the program folder.
QString Name();
QString Path();
// Starts `program` detached in the program folder. False, with the cause in `failure` (for the log), when it is
// missing, not executable or cannot be started.
bool Start(const QString &program, const QStringList &arguments, QString *failure);
// Installs another starter (an empty function restores the real one).
void SetStarter(Starter starter);
}  // namespace UpdateProgram
