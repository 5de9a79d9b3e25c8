// The regional platform's JSON answers: the producers' and the packages' rows.
#include "exchange/quenvaleDataTrans.h"
#include "foundation/settings/AppError.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = FuzzInput::bytes(data, size);
    // The members the download reads of each answer.
    const QStringList members[] = {
        {QStringLiteral("CoFarmer_ID"), QStringLiteral("CoFarmer_Name"), QStringLiteral("Area_ID__show"),
         QStringLiteral("Town_ID__show")},
        {QStringLiteral("Package_UID"), QStringLiteral("Package_No"), QStringLiteral("Package_Date"),
         QStringLiteral("CoFarmer_ID__show")},
    };
    // Both member lists are read from the same body, so one input exercises the producers' and the
    // packages' readings alike.
    for (const QStringList &wanted : members) {
        try {
            const QList<QStringList> rows = TquenvaleDataTrans::ReadRows(body, wanted);
            // Rows past MaxRows must be refused rather than returned.
            FuzzInput::require(rows.size() <= TquenvaleDataTrans::MaxRows, "the bound of rows");
            for (const QStringList &row : rows)
                FuzzInput::require(row.size() == wanted.size(), "a text for every member");
        } catch (const AppError &) {
            return 0;
        }
    }
    return 0;
}
