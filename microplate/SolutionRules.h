#pragma once
// The scheme editor's rules: the checks a scheme must pass before it is saved (in their order, each naming the
// page and the field the editor turns to), what saving does to the values, and the formula each model shows.
#include "microplate/MBYModel.h"

#include <QString>
#include <optional>

namespace SolutionRules {

enum class Page { Calculate = 0, Layout = 1, Display = 2, Other = 3 };
enum class Field { NCExpression, PCExpression, LogFormat, ConList, ColSNum, RowSNum, CheckProject };

struct Refusal {
    QString message;
    Page page;
    Field field;
};

// The negative and the positive formula; a linear model's axis transform one that is fitted (the list also offers
// "lgXD0", which has no fit); with the concentration mode its list and samples per column (above 1: even and not
// a multiple of 3); without it samples per row dividing 12; last the check project.
std::optional<Refusal> CheckForSave(const stSysSolution &solution);
// The values as saved: a row-mode scheme stores 8 samples per column, and the disease code is the project.
void PrepareForSave(stSysSolution &solution);
// The formula shown for a model ("Y = aX + b" for the line); empty for none and S/CO.
QString ModelFormula(int dataFitting);
// What a curve model does with a curve that is not monotonic between two neighbouring standards once they are
// read; empty for none and S/CO.
QString CurveNote(int dataFitting);

}  // namespace SolutionRules
