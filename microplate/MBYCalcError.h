#pragma once
// A plate calculation that cannot go on: a formula or condition of the scheme that cannot be evaluated, or
// standards the cubic cannot be fitted to. It ends the run; the window shows its text, which names the offending
// formula.
#include "foundation/settings/AppError.h"

#include <QString>

class MBYCalcError : public AppError
{
public:
    // `subject`: the formula, condition or fit; `reason`: what could not be done.
    MBYCalcError(const QString &subject, const QString &reason)
        : AppError(QStringLiteral("无法计算“%1”：%2").arg(subject, reason))
        , subject_(subject)
    {
    }
    const QString &subject() const { return subject_; }

private:
    QString subject_;
};
