#pragma once
// The instrument-type codes stored in PROVIDERTYPE of a pesticide result, their display names, and the provider
// kinds (whole numbers) that callers of the result entry pass to name them.
#include <QString>
#include <QStringList>

namespace ProviderTypes {
// The table as "code=name" lines, in its fixed order.
const QStringList &ProviderTypeNames();
// The display name of a code (compared without regard to case); a code without a row comes back unchanged.
QString DisplayName(const QString &code);
// The code a provider kind stands for: 1 "QCARD" ... 16 "SAFTDAXT16KJ2"; 0 and any other number "TAVONT".
QString CodeForKind(int kind);
// The provider kind of a stored code (compared without regard to case), the inverse of CodeForKind; 0 for "TAVONT"
// and any code without a kind, so that an edited row keeps its type.
int KindForCode(const QString &code);
}  // namespace ProviderTypes
