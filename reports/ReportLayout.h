#pragma once
// Building blocks of the library's report layouts (shared with the program's prints).
#include "platform/ReportRows.h"

namespace reportslib {

using ReportRows::AlignCenter;
using ReportRows::AlignLeft;
using ReportRows::AlignRight;
using ReportRows::quoted;
using ReportRows::scaled;
using ReportRows::spacer;
using ReportRows::tableRow;
using ReportRows::textLine;

}  // namespace reportslib
