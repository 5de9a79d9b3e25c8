/*
 * Validates a scheme before saving and returns the first failed check, with the page and field the
 * editor should turn to. It also adjusts the scheme's values for storage and supplies the formula
 * text and curve note shown for each fitting model.
 */
#include "microplate/SolutionRules.h"

namespace SolutionRules {

std::optional<Refusal> CheckForSave(const stSysSolution &s)
{
    if (s.NCExpression.trimmed().isEmpty())
        return Refusal{QStringLiteral("请填写阴性判断公式"), Page::Calculate, Field::NCExpression};
    if (s.PCExpression.trimmed().isEmpty())
        return Refusal{QStringLiteral("请填写阳性判断公式"), Page::Calculate, Field::PCExpression};
    // Every read with it would fail: the line is fitted through the transforms 0 to 9 only.
    if (s.DataFitting == 2 && (s.LogFormat < 0 || s.LogFormat > 9))
        return Refusal{QStringLiteral("对数变换“lgXD0”没有拟合方法，不能计算浓度，请选择其它对数变换"), Page::Calculate,
                       Field::LogFormat};
    // Concentration mode checks the layout list and the samples per column. Otherwise the samples
    // per row must be a positive divisor of 12 (1, 2, 3, 4, 6 or 12). The sign test comes first,
    // so 12 % 0 is never evaluated and 5 is refused.
    if (s.ConcentrationMode()) {
        if (s.ConList.trimmed().isEmpty())
            return Refusal{QStringLiteral("请指定浓度布局"), Page::Layout, Field::ConList};
        // Only counts above 1 are checked. For example, 4 and 8 pass, 3 fails as odd, and 6 fails
        // as a multiple of 3.
        if (s.ColSNum > 1 && (s.ColSNum % 2 != 0 || s.ColSNum % 3 == 0))
            return Refusal{QStringLiteral("每列样品数目必须是2的倍数，并且不能是3的倍数"), Page::Layout, Field::ColSNum};
    } else if (s.RowSNum <= 0 || 12 % s.RowSNum != 0) {
        return Refusal{QStringLiteral("每行样品数目必须是可以被12个孔位平均分配的"), Page::Layout, Field::RowSNum};
    }
    if (s.CheckProjectID.trimmed().isEmpty())
        return Refusal{QStringLiteral("请选择检测项目"), Page::Other, Field::CheckProject};
    return std::nullopt;
}

void PrepareForSave(stSysSolution &s)
{
    // A row-mode scheme does not use the column count, so 8 is stored whatever was entered.
    if (!s.ConcentrationMode())
        s.ColSNum = 8;
    // The disease code is overwritten with the check project on every save.
    s.DiseaseID = s.CheckProjectID;
}

QString ModelFormula(int dataFitting)
{
    switch (dataFitting) {
    case 2:
        return QStringLiteral("Y = aX + b");
    case 3:
        return QStringLiteral("Y = aX^3 + bX^2 + cX + d");
    case 4:
        return QStringLiteral("ln(y) = alg(x) + b");
    case 5:
        return QStringLiteral("Y = A + C / [1 + exp{-B(X - D)}]");
    case 6:
        return QStringLiteral("Y =(A - D)/[1 + (X/C)^B] + D");
    default:
        return {};
    }
}

QString CurveNote(int dataFitting)
{
    // Only models 2 to 6 fit a curve; any other value gets no note.
    if (dataFitting < 2 || dataFitting > 6)
        return {};
    const QString rule = QStringLiteral("读取标准品后，标准曲线在相邻两个标准品之间不单调时，吸光度在其间的样品不给浓度，"
                                        "未判定（标准曲线在标准品之间不单调）");
    // The cubic is the curve that can turn back between its standards.
    return dataFitting == 3 ? QStringLiteral("三次曲线可能在标准品之间折返。") + rule : rule;
}

}  // namespace SolutionRules
