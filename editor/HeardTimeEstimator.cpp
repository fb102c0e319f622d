#include "editor/HeardTimeEstimator.h"

#include <algorithm>
#include <cmath>

namespace
{
// The audio clock and the wall clock drift apart a little; old looks count
// for that much less per second.
constexpr double driftPerSecond = 0.0005;
// Device callbacks come a little early or late; kept behind the music by this much.
constexpr double callbackJitter = 0.0015;
} // namespace

double HeardTimeEstimator::update(double position, double latency, double block, double wall)
{
    block = std::max(0.0, block);
    const double lo = wall - (position - latency); // the block just rendered starts now
    const double hi = lo + block;                  // it started a block ago
    const double elapsed = wall - lastWall;
    const bool jumped = !valid || position < lastPosition || elapsed < 0.0 ||
                        position - lastPosition > elapsed + block + 0.25;
    if (jumped)
    {
        low = lo;
        high = hi;
    }
    else
    {
        const double slack = elapsed * driftPerSecond;
        low = std::max(low - slack, lo);
        high = std::min(high + slack, hi);
        if (low > high) // a look that fits none before: trust the newest
        {
            low = lo;
            high = hi;
        }
    }
    valid = true;
    lastPosition = position;
    lastWall = wall;
    return std::max(position - latency - block, wall - high - callbackJitter);
}
