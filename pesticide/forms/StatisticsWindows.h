#pragma once
// Registers the result history and the two summary dialogs with the window registry (WindowKind::Statistics
// [providerSelection], AllVreStat, RptCheckStat).

void RegisterStatisticsWindows();
