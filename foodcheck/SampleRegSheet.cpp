/*
 * Reads and writes the last printed sample number under [SampleReg] LastNo and works out the next
 * record's range from it.
 */
#include "foodcheck/SampleRegSheet.h"

#include "foundation/settings/MyReg.h"
#include "foundation/text/StrDeal.h"

namespace SampleRegSheet {

namespace {
const QString Section = QStringLiteral("SampleReg");
const QString Key = QStringLiteral("LastNo");
}  // namespace

QString LastNo(const QDate &today)
{
    return MyReg::ReadString(Section, Key, false, today.toString(QStringLiteral("yy")) + QStringLiteral("0000"));
}

bool StoreLastNo(const QString &number)
{
    return MyReg::WriteString(Section, Key, false, number);
}

Range NumbersAfter(const QString &lastNo)
{
    const QString digits = lastNo.right(4);
    if (lastNo.size() <= 4 || !StrDeal::IsDigits(digits))
        return {};
    const QString lead = lastNo.left(lastNo.size() - 4);
    const int serial = digits.toInt();
    // For "250012" the lead is "25" and the serial 12, giving "250013" and "250019"; the width of
    // 4 is only a minimum, so serial 9999 gives "2510000" and "2510006".
    auto number = [&lead](int n) { return lead + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')); };
    return {number(serial + 1), number(serial + SamplesPerRecord)};
}

}  // namespace SampleRegSheet
