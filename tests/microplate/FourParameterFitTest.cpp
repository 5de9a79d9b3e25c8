// The four-parameter curves against scipy's curve_fit on the same standards (data/four_parameter_fits.py made
// data/four_parameter_fits.json): coefficients, SSE, R² and the inverse of the curve; exact plates through the
// whole calculation give back their concentrations, ODs beyond the curve give the bounds of the standards; fits
// that cannot be made say so.
#include "foundation/text/NumberText.h"
#include "microplate/CurveFitting.h"
#include "microplate/MBYCheckSession.h"
#include "microplate/SolutionRules.h"
#include "tests/microplate/MicroplateFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <memory>

namespace {

// One OD of a scipy case. It holds its concentration, or none when the JSON has null, and the end
// of the curve it falls beyond.
struct ScipyInverse {
    double od = 0;
    std::optional<double> concentration;
    NoValue beyond = NoValue::None;
};

// One case of the JSON: the model number, whether the standards lie exactly on a curve, and
// scipy's results.
struct ScipyFit {
    std::string name;
    int model = 0;
    bool exact = false;
    arraystStd standards;
    arrayd coefficients;
    double sse = 0, r2 = 0;
    QVector<double> samples;  // exact cases: the concentrations of the first inverses
    QVector<ScipyInverse> inverses;
};

QVector<ScipyFit> scipyFits()
{
    // QUILLFIELD_TEST_DATA must be a string literal, which is joined to the file name at compile
    // time.
    QFile file(QStringLiteral(QUILLFIELD_TEST_DATA "/four_parameter_fits.json"));
    // A missing file gives no cases. The first test then fails on its count of 6, and the others
    // run no case.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QVector<ScipyFit> fits;
    for (const QJsonValue &v : QJsonDocument::fromJson(file.readAll()).object().value("cases").toArray()) {
        const QJsonObject o = v.toObject();
        ScipyFit fit;
        fit.name = o.value("name").toString().toStdString();
        fit.model = o.value("model").toInt();
        fit.exact = o.value("exact").toBool();
        // Each JSON standard is [concentration, OD], and stStd takes the OD first, as in falling
        // below.
        for (const QJsonValue &s : o.value("standards").toArray())
            fit.standards.append(stStd{s.toArray()[1].toDouble(), s.toArray()[0].toDouble()});
        for (const QJsonValue &k : o.value("coefficients").toArray())
            fit.coefficients << k.toDouble();
        fit.sse = o.value("sse").toDouble();
        fit.r2 = o.value("r2").toDouble();
        for (const QJsonValue &s : o.value("samples").toArray())
            fit.samples << s.toDouble();
        for (const QJsonValue &i : o.value("inverses").toArray()) {
            const QJsonObject inverse = i.toObject();
            ScipyInverse in;
            in.od = inverse.value("od").toDouble();
            // A null concentration leaves the optional empty, so only the side is compared.
            if (!inverse.value("concentration").isNull())
                in.concentration = inverse.value("concentration").toDouble();
            const QString beyond = inverse.value("beyond").toString();
            // Any other text, or none, means the OD lies within the curve.
            in.beyond = beyond == "below" ? NoValue::BelowRange : beyond == "above" ? NoValue::AboveRange : NoValue::None;
            fit.inverses << in;
        }
        fits << fit;
    }
    return fits;
}

// Model 5 gets clsLM_Logistic4_A itself, and any other number gets clsLM_Logistic4_B.
std::unique_ptr<clsLM_Logistic4_A> curveOf(int model)
{
    if (model == 5)
        return std::make_unique<clsLM_Logistic4_A>();
    return std::make_unique<clsLM_Logistic4_B>();
}

class FourParameterFitTest : public MicroplateTest
{
protected:
    // A new scheme of the fit's model whose standards stand down column 12, on a plate of 0.5 elsewhere.
    stSysSolution &schemeWithStandards(const ScipyFit &f)
    {
        // The scheme is replaced whole, so nothing from an earlier case stays. Standard i goes to
        // row i at column index 11, and into StdList as "concentration:well", joined by '|'.
        stSysSolution &s = model.Solution;
        s = stSysSolution();
        s.DataFitting = f.model;
        QStringList standards;
        setPlate([](int, int) { return 0.5; });
        for (int i = 0; i < f.standards.size(); ++i) {
            standards << NumberText::general(f.standards[i].Concentration) + QStringLiteral(":")
                    + Plate::WellName(i, 11);
            model.ODMatrix[i][11] = f.standards[i].OD;
        }
        s.StdList = standards.join(QLatin1Char('|'));
        return s;
    }
};

TEST_F(FourParameterFitTest, AgreesWithScipysCurveFit)
{
    const QVector<ScipyFit> fits = scipyFits();
    ASSERT_EQ(fits.size(), 6);
    for (const ScipyFit &f : fits) {
        SCOPED_TRACE(f.name);
        auto fit = curveOf(f.model);
        arrayPointF curve;
        // If the fit fails, the presenter's texts are printed.
        ASSERT_TRUE(fit->Fit(f.standards, curve)) << presenter.texts().join(',').toStdString();
        // There are four coefficients, A to D. Each must lie within 1e-5 × max(1, |scipy's
        // value|), and "ABCD"[k] names the one that fails.
        ASSERT_EQ(fit->Coefficients.size(), 4);
        // Both solvers stop once a step no longer reduces the sum of squares by a relative 1.5e-8.
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(fit->Coefficients[k], f.coefficients[k], 1e-5 * std::max(1.0, std::abs(f.coefficients[k])))
                << "ABCD"[k];
        // Exact cases need only a near-zero SSE, not scipy's figure; otherwise the SSE must agree
        // to a relative 1e-7.
        if (f.exact)
            EXPECT_LT(fit->SSE, 1e-20);
        else
            EXPECT_NEAR(fit->SSE, f.sse, 1e-7 * f.sse);
        EXPECT_NEAR(fit->R2, f.r2, 1e-9);
        ASSERT_EQ(curve.size(), f.standards.size());
        // The curve's points are the standards themselves, compared exactly at index 1.
        EXPECT_EQ(curve[1], QPointF(f.standards[1].Concentration, f.standards[1].OD));
        // Each scipy inverse must fall on the same side. Where scipy gives a concentration, it
        // must also match to a relative 1e-5.
        for (const ScipyInverse &in : f.inverses) {
            const CurveInverse got = fit->Invert(in.od);
            EXPECT_EQ(got.why, in.beyond) << in.od;
            if (in.concentration)
                EXPECT_NEAR(got.concentration, *in.concentration, 1e-5 * *in.concentration) << in.od;
        }
    }
    // No case may have raised a message.
    EXPECT_TRUE(presenter.texts().isEmpty());
}

TEST_F(FourParameterFitTest, ExactPlatesGiveBackTheirConcentrations)
{
    for (const ScipyFit &f : scipyFits()) {
        if (!f.exact)
            continue;
        SCOPED_TRACE(f.name);
        // Standards down column 12, the samples in C1 to C6, the ODs beyond both ends in D1 and D2; 2-fold diluted.
        stSysSolution &s = schemeWithStandards(f);
        s.RowSNum = 12;
        // With a dilution factor of 2, every reported concentration is twice the curve's. An S
        // below 1.5 then gives verdict 1 and any other S verdict 2.
        s.DiluteF = 2;
        s.NCExpression = QStringLiteral(" S < 1.5");
        s.PCExpression = QStringLiteral(" S >= 1.5");
        model.SolutionName = QStringLiteral("t");
        // ResetForScheme runs on the finished scheme before any sample is assigned.
        MBYCheckSession session(model);
        session.ResetForScheme();
        QVector<MatrixCell> wells;
        for (int i = 0; i < f.samples.size(); ++i)
            wells.append({2, i});
        // The first samples.size() inverses go to C1 onward; the next two, beyond the low and the
        // high end, go to D1 and D2.
        wells.append({3, 0});
        wells.append({3, 1});
        // Sample ODs are written into a copy of the scheme's plate, which TakeReading receives.
        array2d plate = model.ODMatrix;
        for (int i = 0; i < wells.size(); ++i) {
            sample entry;
            entry.SampleNo = QString::number(i + 1);
            session.AssignSample(wells[i], entry);
            plate[wells[i].Row][wells[i].Column] = f.inverses[i].od;
        }
        ASSERT_EQ(session.TakeReading(plate), MBYCheckSession::Outcome::Valid);
        ASSERT_TRUE(model.CurveFlag);
        for (int i = 0; i < f.samples.size(); ++i) {
            const sample &got = model.Samples[2][i];
            // The value is twice the exact concentration, to a relative 1e-6.
            EXPECT_NEAR(got.Value, 2 * f.samples[i], 1e-6 * f.samples[i]) << f.samples[i];
            EXPECT_EQ(got.Verdict, 2 * f.samples[i] < 1.5 ? 1 : 2) << f.samples[i];
        }
        // Beyond the curve: the bounds, the lowest standard above 0 and the highest one 2-fold, with the verdicts
        // they settle.
        const sample &below = model.Samples[3][0], &above = model.Samples[3][1];
        // Index 1 is taken as the lowest standard above 0, and last() as the highest; both are
        // doubled by the dilution.
        const double low = 2 * f.standards[1].Concentration, high = 2 * f.standards.last().Concentration;
        EXPECT_EQ(below.Bound, ValueBound::Below);
        EXPECT_DOUBLE_EQ(below.Value, low);
        EXPECT_EQ(below.Verdict, 1);
        EXPECT_EQ(above.Bound, ValueBound::Above);
        EXPECT_DOUBLE_EQ(above.Value, high);
        EXPECT_EQ(above.Verdict, 2);
        // Bounded values still count as values, so there is no report of missing ones.
        EXPECT_EQ(session.NoValueReport(), QString());
        const TGridCell *d1 = session.Cells().well({3, 0});
        ASSERT_NE(d1, nullptr);
        // D1's last line carries the bound after "<", followed by the negative verdict.
        EXPECT_EQ(d1->Lines.last(), QStringLiteral("<%1 阴性").arg(NumberText::general(low)));
        EXPECT_EQ(d1->Type, TGridCell::JudgedNegative);
        // The equation with its coefficients, the standards as the curve's points.
        EXPECT_TRUE(session.Calc().Information.contains(QStringLiteral("标准曲线：") + SolutionRules::ModelFormula(f.model)
                                                        + QStringLiteral("，A=")))
            << session.Calc().Information.toStdString();
        // R² and SSE are printed with five decimals, the SSE with no leading zero.
        EXPECT_TRUE(session.Calc().Information.contains(QStringLiteral("R2=1.00000 SSE=.00000")));
        EXPECT_EQ(model.Coefficients.size(), 4);
    }
}

TEST_F(FourParameterFitTest, TheInformationListsTheFittedCurveAtTheStandards)
{
    for (const ScipyFit &f : scipyFits()) {
        if (f.exact)
            continue;
        SCOPED_TRACE(f.name);
        // Each noisy case's scheme goes through the fixture's whole run.
        schemeWithStandards(f);
        ASSERT_TRUE(runPlate());
        // The standards' concentrations and the curve's ODs there, which a noisy plate's ODs are not.
        QString xs = QStringLiteral("曲线拟合X值：\t"), ys = QStringLiteral("曲线拟合Y值：\t"),
                ods = QStringLiteral("OD均值：     \t");
        for (const stStd &standard : f.standards) {
            xs += NumberText::fixed(standard.Concentration, 3) + QLatin1Char(' ');
            // The Y values are scipy's curve at each standard, to three decimals.
            ys += NumberText::fixed(clsLM_Logistic4_A::Value(f.model, f.coefficients, standard.Concentration), 3)
                + QLatin1Char(' ');
            ods += NumberText::fixed(standard.OD, 3) + QLatin1Char(' ');
        }
        // The X and Y lines must stand together, separated by CRLF.
        EXPECT_TRUE(calc.Information.contains(xs + QStringLiteral("\r\n") + ys)) << calc.Information.toStdString();
        EXPECT_TRUE(calc.Information.contains(ods));
        // Past the tab, the fitted ODs must differ from the plate's OD means, since the data is
        // noisy.
        EXPECT_NE(ys.mid(ys.indexOf(QLatin1Char('\t'))), ods.mid(ods.indexOf(QLatin1Char('\t'))));
    }
}

TEST_F(FourParameterFitTest, FitsThatCannotBeMadeSaySo)
{
    // Gives ODs on a falling logistic curve from 1.85 at 0 toward 0.12. At c = 0.6 the OD is 1.73
    // / 2 + 0.12 = 0.985.
    const auto falling = [](std::initializer_list<double> concentrations) {
        arraystStd out;
        for (double c : concentrations)
            out.append(stStd{(1.85 - 0.12) / (1 + std::pow(c / 0.6, 1.1)) + 0.12, c});
        return out;
    };
    const struct {
        int model;
        arraystStd standards;
        const char *message;
    } cases[] = {
        {5, falling({0, 0.5, 2}), "四参数拟合至少需要4个不同浓度的标准品！"},
        {6, falling({0, 0, 0.5, 2}), "四参数拟合至少需要4个不同浓度的标准品！"},
        {6, falling({-1, 0, 0.5, 2}), "标准品浓度不能为负数，拟合不能完成!"},
        {6, {{1.0, 0}, {1.0, 1}, {1.0, 2}, {1.0, 4}}, "标准品OD值全部相同，拟合不能完成!"},
        // A rise in X along a logarithmic fall: its least squares run off to infinite parameters.
        {5, falling({0, 0.05, 0.15, 0.45, 1.35, 4.05}), "四参数拟合不能收敛，拟合不能完成!"},
    };
    // Three distinct concentrations are too few, even as four standards with 0 twice. A negative
    // concentration, ODs that are all alike and a fit that runs off are each refused with their
    // own message.
    for (const auto &c : cases) {
        // The presenter is cleared so that each case sees only its own message.
        presenter.clear();
        auto fit = curveOf(c.model);
        arrayPointF curve;
        // A refused fit leaves the coefficients, the equation and the curve empty, and shows
        // exactly one message.
        EXPECT_FALSE(fit->Fit(c.standards, curve)) << c.message;
        EXPECT_EQ(presenter.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(fit->Coefficients.isEmpty());
        EXPECT_TRUE(fit->Equation.isEmpty());
        EXPECT_TRUE(curve.isEmpty());
        // Every OD then inverts to NotConvertible.
        EXPECT_EQ(fit->Invert(1.0).why, NoValue::NotConvertible);
    }
}

}  // namespace
