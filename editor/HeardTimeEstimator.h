#pragma once

// What part of the playing track is being heard right now, to the millisecond.
//
// The player's position moves in whole device blocks: it names the next sample
// to render, so what is heard lies between one block and nothing before it,
// less the output latency. Each look at the position (with the wall-clock time
// of the look) narrows down when the blocks go out; the estimate takes the
// latest moment that every look allows, so it is never ahead of the music, and
// after a few looks it is a few milliseconds behind it at most.
class HeardTimeEstimator
{
public:
    // position: the player's position (seconds); latency: output latency and
    // block: one device block (seconds); wall: the time of the look (seconds).
    // Returns the heard time, never less than position - latency - block and
    // never more than position - latency.
    double update(double position, double latency, double block, double wall);
    // The player stopped or jumped: the next look starts afresh.
    void reset() { valid = false; }

private:
    bool valid = false;
    double low = 0.0, high = 0.0; // bounds of (wall - heard)
    double lastPosition = 0.0, lastWall = 0.0;
};
