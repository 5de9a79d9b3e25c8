// Formulas and conditions of a scheme: the splitting rule, blanks, values put in (negative, small), per-well
// conditions and the texts that cannot be evaluated.
#include "microplate/MBYCalcError.h"
#include "tests/microplate/MicroplateFixture.h"

#include <cmath>

namespace {

class FormulaTest : public MicroplateTest
{
};

TEST_F(FormulaTest, FormulasSplitAtTheFirstOperator)
{
    struct Case {
        const char *text;
        double value;
    };
    const Case cases[] = {
        {"(0.5+0.3)*2", 1.6},
        {"2*-3", -6},
        {"-0.25", -0.25},
        {"10-3-2", 9},        // 10 − (3 − 2)
        {"8/4/2", 4},         // 8 ÷ (4 ÷ 2)
        {"10-3+2", 9},        // (10 − 3) + 2
        {"2*3+4", 10},
        {"2+3*4", 14},
        {"2^3", 8},
        {"-2^2", 4},          // "^" splits before the leading "-"
        {"2*-3-1", -8},       // only the first "-" after the start is looked at
        {"((1+2)*3)", 9},
        {"(2)5", 25},         // a group's value is read with what follows it
        {"+5", 5},
        {"1E2", 100},
        {" ( 0.5 + 0.3 ) * 2", 1.6},   // the editor's blanks before each token
        {" 0.05 * ( 1 + 0.1 )", 0.055},
        {" - 3", -3},
        {"3 - - 2", 5},       // the "-" after "-" is the sign of the second operand
    };
    for (const Case &c : cases) {
        const double v = ModCalculate::EvaluateMBYExpression(QString::fromUtf8(c.text));
        EXPECT_NEAR(v, c.value, 1e-12) << c.text;
    }
}

TEST_F(FormulaTest, TextsThatCannotBeEvaluatedRaiseWithTheText)
{
    for (const char *text : {"", "abc", "1+", "*2", "(1+2", "2(3)", "1/0", "0/0", "vB*2", "1e400*1", "2^0.5*(-1)^0.5",
                             "1 2", "1,5"}) {
        try {
            ModCalculate::EvaluateMBYExpression(QString::fromUtf8(text));
            ADD_FAILURE() << "no error for " << text;
        } catch (const MBYCalcError &e) {
            EXPECT_EQ(e.subject(), QString::fromUtf8(text));
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(text))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(ModCalculate::ExtractBracketText(QStringLiteral("2*(3+(4-1))+1"), 2), QStringLiteral("(3+(4-1))"));
    EXPECT_THROW(ModCalculate::ExtractBracketText(QStringLiteral("2*(3+1"), 2), MBYCalcError);
}

TEST_F(FormulaTest, ConditionsCompareWithBlanksAroundTheOperator)
{
    calc.CO = 0.5;
    calc.vB = 0.05;
    calc.A0 = 2.0;
    struct Case {
        const char *text;
        double s;
        bool holds;
    };
    const Case cases[] = {
        {" S > CO", 0.9, true},
        {"S > CO", 0.9, true},
        {"S>CO", 0.9, false},               // no blanks, no comparison
        {" S < CO", 0.9, false},
        {" S = CO", 0.5, true},
        {" S >= CO", 0.5, true},
        {" S <= CO", 0.4, true},
        {" S", 0.9, false},                 // a formula alone is no condition
        {"", 0.9, false},
        {" S > CO And S < 1", 0.9, true},
        {" S > CO And S < 0.6", 0.9, false},
        {" S / A0 > 0.4", 0.9, true},
        {" AS * 2 > 1", 0.9, true},
        {" vB * ( 1 + 0.1 ) < S", 0.06, true},
        // A value put in is one signed number, however small or negative.
        {" S < CO", -0.2, true},
        {" S - 1 < CO", -3, true},
        {" 2 * S - 1 = -7", -3, true},
        {"2*S-1 = -7", -3, true},
        {" S < 0.0001", 0.00001, true},
        {" S * 100000 > 0.99", 0.00001, true},
        // Values go in rounded to 15 significant digits.
        {" S = 0.3", 0.1 + 0.2, true},
    };
    for (const Case &c : cases) {
        calc.S = c.s;
        calc.AS = c.s;
        EXPECT_EQ(calc.TestMBYCondition(QString::fromUtf8(c.text)), c.holds) << c.text << " S=" << c.s;
    }
    // The first comparison that splits decides, and only its first two parts are compared.
    calc.S = 0.9;
    EXPECT_TRUE(calc.TestMBYCondition(QStringLiteral(" 0 < S < 0")));
    // A part after a false one is not evaluated.
    EXPECT_FALSE(calc.TestMBYCondition(QStringLiteral(" S < 0 And X > 1")));
    EXPECT_THROW(calc.TestMBYCondition(QStringLiteral(" S > 0 And X > 1")), MBYCalcError);
}

TEST_F(FormulaTest, ConditionsOverEveryControlWell)
{
    model.Solution.NCList = QStringLiteral("A1,B1");
    model.Solution.PCList = QStringLiteral("C1");
    setWell(QStringLiteral("A1"), 0.05);
    setWell(QStringLiteral("B1"), 0.2);
    setWell(QStringLiteral("C1"), 1.5);
    EXPECT_FALSE(calc.TestMBYCondition(QStringLiteral(" N < 0.1")));
    EXPECT_FALSE(calc.TestMBYCondition(QStringLiteral("N < 0.1")));  // as the editor stores it, trimmed
    EXPECT_TRUE(calc.TestMBYCondition(QStringLiteral("N < 0.3")));
    EXPECT_TRUE(calc.TestMBYCondition(QStringLiteral(" P > 1 And P < 2")));
    EXPECT_FALSE(calc.TestMBYCondition(QStringLiteral("P > 2")));
    // N must stand as a word.
    EXPECT_THROW(calc.TestMBYCondition(QStringLiteral("2*N < 0.3")), MBYCalcError);
    // An empty list holds for every well it has.
    model.Solution.NCList.clear();
    EXPECT_TRUE(calc.TestMBYCondition(QStringLiteral("N > 100")));
    model.Solution.NCList = QStringLiteral("A1,Z9");
    EXPECT_THROW(calc.TestMBYCondition(QStringLiteral("N < 0.3")), MBYCalcError);
}

TEST_F(FormulaTest, NamesArePutInInOrder)
{
    calc.vPN = 1;
    calc.vPP = 2;
    calc.vNP = 3;
    calc.vNN = 4;
    calc.vN = 5;
    calc.vP = 6;
    calc.S = 7;
    EXPECT_TRUE(calc.TestMBYCondition(QStringLiteral(" vPN + vPP + vNP + vNN = 10")));
    EXPECT_TRUE(calc.TestMBYCondition(QStringLiteral(" vN * vP = 30")));
    // PRRS/NHC schemes know the sample as PNS; S alone is then no name.
    model.Solution.CType = 1;
    EXPECT_TRUE(calc.TestMBYCondition(QStringLiteral(" PNS = 7")));
    EXPECT_THROW(calc.TestMBYCondition(QStringLiteral(" S = 7")), MBYCalcError);
    model.Solution.CType = 0;
    EXPECT_THROW(calc.TestMBYCondition(QStringLiteral(" B > 0")), MBYCalcError);
}

TEST_F(FormulaTest, TheTwoReadingsCombine)
{
    model.Solution.ODExpression = QStringLiteral(" OD1 - OD2");
    EXPECT_NEAR(calc.EvaluateODExpression(1.5, 0.25), 1.25, 1e-15);
    EXPECT_NEAR(calc.EvaluateODExpression(0.1, 0.3), -0.2, 1e-15);
    model.Solution.ODExpression = QStringLiteral("( OD1 + OD2 ) / 2");
    EXPECT_NEAR(calc.EvaluateODExpression(1.5, 0.5), 1.0, 1e-15);
    model.Solution.ODExpression = QStringLiteral("OD1 / OD2");
    EXPECT_THROW(calc.EvaluateODExpression(1.5, 0), MBYCalcError);
}

}  // namespace
