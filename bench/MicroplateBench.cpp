// One microplate reading as the test window handles it: the calculation, the sample wells and the verdicts of 96
// samples (three conditions each) against 8 standards, for the models S/CO, linear, cubic and logit-log; beside it
// the bare work: the same fit through Eigen, the conversion and the verdicts as plain comparisons of doubles.
#include "microplate/MBYCalculate.h"
#include "microplate/MBYModel.h"

#include <Eigen/Dense>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>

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
BENCHMARK(BM_PlateReading)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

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
