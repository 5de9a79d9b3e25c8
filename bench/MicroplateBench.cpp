// One microplate reading as the test window handles it: the calculation, the sample wells and the verdicts of 96
// samples (three conditions each) against 8 standards, for the models S/CO, linear, cubic, logit-log and the
// four-parameter curve of model 6; beside it the bare work: the same fit through Eigen, the conversion and the
// verdicts as plain comparisons of doubles. Apart, the two four-parameter fits alone on 8 standards.
#include "microplate/CurveFitting.h"
#include "microplate/MBYCalculate.h"
#include "microplate/MBYModel.h"

#include <Eigen/Dense>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

const double kConcentrations[8] = {0, 1, 2, 4, 8, 16, 32, 64};

double standardOD(int i)
{
    return 2.0 / (1 + 0.15 * kConcentrations[i]) + 0.02;
}

void fillPlate(MBYMod &model)
{
    for (int r = 0; r < Plate::Rows; ++r)
        for (int c = 0; c < Plate::Columns; ++c)
            model.ODMatrix[r][c] = c == 0 ? standardOD(r) : 0.25 + std::fmod(0.137 * (r * 12 + c), 1.6);
}

void setScheme(MBYMod &model, int dataFitting)
{
    stSysSolution &s = model.Solution;
    s = stSysSolution();
    s.DataFitting = dataFitting;
    s.LogFormat = 1;
    s.AvgClass = 1;
    s.ABSList = QStringLiteral("H12");
    s.NCList = QStringLiteral("G12,F12");
    s.PCList = QStringLiteral("E12,D12");
    QStringList standards;
    for (int i = 0; i < 8; ++i)
        standards << QStringLiteral("%1:%2").arg(kConcentrations[i]).arg(Plate::WellName(i, 0));
    s.StdList = standards.join(QLatin1Char('|'));
    s.CutOffExpression = dataFitting == 1 ? QStringLiteral(" vN * 2.1") : QStringLiteral(" vPN + 10");
    s.NCExpression = QStringLiteral(" S < CO");
    s.PCExpression = QStringLiteral(" S >= CO");
    s.DistrustfulExpression = QStringLiteral(" S >= CO * 0.9 And S < CO * 1.1");
    model.SetSampleCount();
}

void BM_PlateReading(benchmark::State &state)
{
    QTemporaryDir home;
    qputenv("QUILLFIELD_HOME", home.path().toUtf8());
    MBYMod model;
    setScheme(model, int(state.range(0)));
    fillPlate(model);
    ModCalculate calc(model);
    for (auto _ : state) {
        const bool valid = calc.RunMBYCalculation();
        model.AssignSampleWells();
        calc.ClassifySamples();
        benchmark::DoNotOptimize(valid);
        benchmark::DoNotOptimize(model.Samples[3][5].Verdict);
    }
    state.SetItemsProcessed(state.iterations());
}
// The standards lie on a four-parameter curve of model 6 (A 2.02, B 1, C 6.67, D 0.02).
BENCHMARK(BM_PlateReading)->DenseRange(1, 4)->Arg(6)->Unit(benchmark::kMicrosecond);

// The Levenberg-Marquardt fit of each four-parameter model to 8 standards on its own curve.
void BM_FourParameterFit(benchmark::State &state)
{
    const int dataFitting = int(state.range(0));
    // Model 5 over 0 to 8: a logistic falling from 2.02 to 0.02 around 2.
    arraystStd standards;
    for (int i = 0; i < 8; ++i) {
        const double x = dataFitting == 5 ? kConcentrations[i] / 8 : kConcentrations[i];
        const double od = dataFitting == 5 ? 2.02 - 2.0 / (1 + std::exp(-1.5 * (x - 2))) : standardOD(i);
        standards.append(stStd{od, x});
    }
    std::unique_ptr<clsLM_Logistic4_A> fit;
    if (dataFitting == 5)
        fit = std::make_unique<clsLM_Logistic4_A>();
    else
        fit = std::make_unique<clsLM_Logistic4_B>();
    arrayPointF curve;
    for (auto _ : state) {
        const bool fitted = fit->Fit(standards, curve);
        benchmark::DoNotOptimize(fitted);
        benchmark::DoNotOptimize(fit->Coefficients.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FourParameterFit)->DenseRange(5, 6)->Unit(benchmark::kMicrosecond);

// The same standards, fit, conversion and verdicts with nothing but Eigen and doubles.
void BM_BareReading(benchmark::State &state)
{
    const int dataFitting = int(state.range(0));
    MBYMod model;
    fillPlate(model);
    const double od0 = standardOD(0);
    for (auto _ : state) {
        Eigen::Matrix<double, 8, 4> a;
        Eigen::Matrix<double, 8, 1> y;
        int n = 0;
        for (int i = 0; i < 8; ++i) {
            const double c = kConcentrations[i], od = model.ODMatrix[i][0];
            if (dataFitting == 4 && i == 0)
                continue;
            const double x = dataFitting == 3 ? od : std::log10(c == 0 ? 0.001 : c);
            a.row(n) << 1, x, x * x, x * x * x;
            y(n) = dataFitting == 3 ? c : dataFitting == 4 ? std::log(od / (od0 - od)) : od;
            ++n;
        }
        const int k = dataFitting == 3 ? 4 : 2;
        Eigen::VectorXd coefficients = a.topLeftCorner(n, k).colPivHouseholderQr().solve(y.head(n));
        const double co = 10;
        int verdicts = 0;
        for (int r = 0; r < Plate::Rows; ++r) {
            for (int c = 0; c < Plate::Columns; ++c) {
                const double v = model.ODMatrix[r][c];
                double s = v;
                if (dataFitting == 2)
                    s = std::pow(10, (v - coefficients(0)) / coefficients(1));
                else if (dataFitting == 3)
                    s = coefficients(0) + v * (coefficients(1) + v * (coefficients(2) + v * coefficients(3)));
                else if (dataFitting == 4)
                    s = v >= od0 ? 0 : std::pow(10, (std::log(v / (od0 - v)) - coefficients(0)) / coefficients(1));
                int verdict = 0;
                if (s < co)
                    verdict = 1;
                if (s >= co)
                    verdict = 2;
                if (s >= co * 0.9 && s < co * 1.1)
                    verdict = 0;
                verdicts += verdict;
            }
        }
        benchmark::DoNotOptimize(verdicts);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareReading)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
