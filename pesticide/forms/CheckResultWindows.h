#pragma once
// Registers the show routines of the pesticide result entry with the window registry (WindowKind::CheckResult and
// the two kinds below), so that windows of other subsystems open it without linking it.
#include <QString>

namespace CheckResultWindows {
// [channel, userID, rate, checkTime]; returns whether the save button ended disabled.
inline const QString AutoSavedResult = QStringLiteral("ShowAutoSavedResult");
// [channel, providerKind, rate, checkTime]; returns whether the save button ended disabled.
inline const QString InstrumentResult = QStringLiteral("ShowInstrumentResult");
}  // namespace CheckResultWindows

void RegisterCheckResultWindows();
