#pragma once
// The wait form's animation and time-out, apart from the window: twelve frames per cycle, one frame per 100 ms
// tick, and a time-out once the 61st cycle is complete (61 x 12 x 100 ms = 73.2 s after the form was shown).

class TWaitAnimation
{
public:
    static constexpr int FrameCount = 12;
    static constexpr int IntervalMs = 100;
    static constexpr int MaxCycles = 60;  // the time-out comes when the cycle count passes this

    struct Step {
        int frame = 0;         // the frame to show at this tick
        bool timedOut = false; // stop, close and report "连接服务器超时！"
    };

    // One tick of the animation timer.
    Step Tick();
    // Shown again: the cycle count starts over (the frame runs on).
    void RestartCycles() { cycles_ = 0; }

    int FrameIndex() const { return index_; }
    int Cycles() const { return cycles_; }

private:
    int index_ = 0;
    int cycles_ = 0;
};
