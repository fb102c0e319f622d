#include "editor/HeardTimeEstimator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
// A device that renders a block every `block` seconds from `phase` on; the
// player's position after a callback is the start of the next block.
struct Device
{
    double block, latency, phase;
    double positionAt(double wall) const
    {
        const double n = std::floor((wall - phase) / block);
        return (n + 1.0) * block;
    }
    double heardAt(double wall) const { return wall - phase - latency; }
};
} // namespace

TEST(HeardTimeEstimatorTest, LooksEveryTickNarrowItDownWithoutEverRunningAheadOfTheMusic)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> jitter(0.0, 0.004), phase(0.0, 0.0116);
    for (int run = 0; run < 20; ++run)
    {
        const Device device{512.0 / 44100.0, 0.0232, phase(random)};
        HeardTimeEstimator estimator;
        double wall = 1.0, previous = -1.0, worstLate = 0.0;
        for (int tick = 0; tick < 500; ++tick, wall += 0.02 + jitter(random))
        {
            const double position = device.positionAt(wall);
            const double heard = estimator.update(position, device.latency, device.block, wall);
            EXPECT_LE(heard, device.heardAt(wall) + 1e-9) << run << " " << tick;
            EXPECT_GE(heard, position - device.latency - device.block - 1e-9);
            EXPECT_GE(heard, previous); // never back while the music goes on
            previous = heard;
            if (tick >= 100)
                worstLate = std::max(worstLate, device.heardAt(wall) - heard);
        }
        EXPECT_LT(worstLate, 0.004) << run;
    }
}

TEST(HeardTimeEstimatorTest, AJumpOrAResetStartsFromTheSafeSideAgain)
{
    const Device device{0.01, 0.02, 0.004};
    HeardTimeEstimator estimator;
    double wall = 0.0;
    for (; wall < 2.0; wall += 0.02)
        estimator.update(device.positionAt(wall), device.latency, device.block, wall);

    // Rewound: the position is 0.5 s now; the estimate knows nothing of the phase.
    EXPECT_NEAR(estimator.update(0.5, 0.02, 0.01, wall), 0.5 - 0.02 - 0.01, 1e-9);
    // Jumped forward by a minute within 20 ms.
    EXPECT_NEAR(estimator.update(60.5, 0.02, 0.01, wall + 0.02), 60.5 - 0.02 - 0.01, 1e-9);
    estimator.reset();
    EXPECT_NEAR(estimator.update(60.6, 0.02, 0.01, wall + 0.04), 60.6 - 0.02 - 0.01, 1e-9);
}
