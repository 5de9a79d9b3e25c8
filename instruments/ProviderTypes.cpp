/*
 * Maps instrument-type codes to display names through a fixed "code=name" table, and provider
 * kinds 1 to 16 to codes through a separate array, with "TAVONT" for every other kind. The two
 * lists are independent: "NCY01" has a name but no kind, while "SPR88C" has a kind but no name
 * row, so DisplayName returns it unchanged.
 */
#include "instruments/ProviderTypes.h"

#include <array>

namespace ProviderTypes {

const QStringList &ProviderTypeNames()
{
    // A function-local static, built on the first call; the returned reference stays valid for the
    // program's life.
    static const QStringList names{
        QStringLiteral("TAVONT=TAVO"),  QStringLiteral("TAVO=TAVO"),        QStringLiteral("QCARD=速测卡"),
        QStringLiteral("RP410=RP-410"), QStringLiteral("PR202=PR-202"),     QStringLiteral("WX201=WX-201"),
        QStringLiteral("OTHERS=其它"),  QStringLiteral("RUIXIN=瑞鑫"),      QStringLiteral("NCY01=NCY-01"),
        QStringLiteral("MK3=热电"),     QStringLiteral("YXXPR8T=永旭YXXPR-8T"), QStringLiteral("GDYN=吉大"),
        QStringLiteral("HZTM96H=天迈"), QStringLiteral("SF510=SF-510"),     QStringLiteral("KRVZ517H=TAVO"),
    };
    return names;
}

QString DisplayName(const QString &code)
{
    for (const QString &line : ProviderTypeNames()) {
        // The code is the text before the first "="; the first row whose code matches wins.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line.left(eq).compare(code, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return code;
}

namespace {
const std::array<const char *, 16> ProviderKindCodes{"QCARD", "OTHERS", "RP410",   "PR202",   "RUIXIN", "SPR88C",
                                                     "SPR88", "MK3",    "YXXPR8T", "GDYN",    "HZTM96H", "SF510",
                                                     "KRVZ517H", "XMLA", "DY1000", "SAFTDAXT16KJ2"};
}  // namespace

QString CodeForKind(int kind)
{
    // Kind 1 is index 0, so kind 7 gives "SPR88"; 0, 17 or a negative kind gives "TAVONT".
    if (kind >= 1 && kind <= int(ProviderKindCodes.size()))
        return QLatin1String(ProviderKindCodes[size_t(kind - 1)]);
    return QStringLiteral("TAVONT");
}

int KindForCode(const QString &code)
{
    const QString trimmed = code.trimmed();
    // Linear search after trimming: " rp410 " matches index 2 and gives kind 3.
    for (size_t i = 0; i < ProviderKindCodes.size(); ++i)
        if (trimmed.compare(QLatin1String(ProviderKindCodes[i]), Qt::CaseInsensitive) == 0)
            return int(i) + 1;
    // "TAVONT" is not in the array, so it also gives 0, which CodeForKind turns back into
    // "TAVONT".
    return 0;
}

}  // namespace ProviderTypes
