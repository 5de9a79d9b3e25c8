#pragma once
// A model of its own with a calculation on it, in a temporary program folder (for scheme files and the log), with
// the scripted presenter recording the warnings.
#include "microplate/MBYCalculate.h"
#include "microplate/MBYModel.h"
#include "tests/support/ScriptedPresenter.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class MicroplateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(home_->isValid());
        qputenv("QUILLFIELD_HOME", home_->path().toUtf8());
        QDir(home_->path()).mkdir(QStringLiteral("Solutions"));
        Presenter::install(&presenter);
    }
    void TearDown() override
    {
        Presenter::install(nullptr);
        EXPECT_FALSE(presenter.pendingAnswers());
    }

    QString home() const { return home_->path() + QLatin1Char('/'); }

    // Every well's OD from a function of [row][column].
    void setPlate(const std::function<double(int, int)> &od)
    {
        for (int r = 0; r < Plate::Rows; ++r)
            for (int c = 0; c < Plate::Columns; ++c)
                model.ODMatrix[r][c] = od(r, c);
    }
    void setWell(const QString &well, double od)
    {
        const auto cell = Plate::ParseWell(well);
        ASSERT_TRUE(cell) << well.toStdString();
        model.ODMatrix[cell->Row][cell->Column] = od;
    }
    // Runs the whole reading as the test window does: calculation, sample wells, verdicts.
    bool runPlate()
    {
        model.SetSampleCount();
        const bool valid = calc.RunMBYCalculation();
        if (valid) {
            model.AssignSampleWells();
            calc.ClassifySamples();
        }
        return valid;
    }

    ScriptedPresenter presenter;
    MBYMod model;
    ModCalculate calc{model};

private:
    std::unique_ptr<QTemporaryDir> home_;
};
