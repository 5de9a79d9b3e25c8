#pragma once
// Every row's upload time and sent flag in the tables that uploads mark (T_VRESULT, T_FoodCheck, T_StatDaily), one
// text a row ("T_VRESULT 7 2024-05-10 08:28:35 1"): what a failed upload must leave as it was.
#include <QStringList>

QStringList StoredUploadTimes();
