// The transmittance axis of the channel charts: labels at round percentages, as many as the plot's height holds.
#include "pesticide/forms/CurveChart.h"

#include <gtest/gtest.h>

TEST(CurveChartTest, TransmittanceLabelsTakeTheFinestRoundStepThatFitsThePlot)
{
    const struct {
        double height, room, step;
    } cases[] = {
        {300, 20, 25},  // 0, 25, 50, 75, 100
        {84, 20, 25},   // 25 % spans 20.2 pixels: still room
        {83, 20, 50},   // one pixel short: 0, 50, 100
        {42, 20, 50},
        {41, 20, 100},  // only 0 and 100
        {10, 20, 100},  // nothing fits: the ends still show
    };
    for (const auto &c : cases)
        EXPECT_EQ(CurveChart::TransmittanceTickInterval(104, c.height, c.room), c.step) << c.height;
}
