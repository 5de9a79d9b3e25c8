#pragma once
// The countdowns of the timer panel's ten test tubes, driven by one-second ticks so that a test can run them
// without waiting. The state mirrors the panel's tags: per tube the box tag (1 while its time has run out) and the
// field's seconds left (-1: stopped).
//
// The alarm follows the box tags noted at the start of a tick, before the fields count down: a tube that runs out
// at one tick starts the alarm at the next, and ending the last run-out tube stops it at the next tick.
#include <QString>
#include <array>

class TTubeTimers
{
public:
    static constexpr int TubeCount = 10;
    // The buttons' tags: seconds to count down, or Stop.
    static constexpr int Stop = -1;
    static constexpr std::array<int, 5> ButtonTags{180, 600, 900, 1800, Stop};

    enum class Picture { Empty, Running, RunOut };
    enum class AlarmAction { None, Start, Stop };

    struct Tube {
        int boxTag = 0;        // 1 while run out
        int secondsLeft = -1;  // -1: stopped
        QString text = QStringLiteral("--:--");
        Picture picture = Picture::Empty;
    };

    struct TickResult {
        int beeps = 0;  // two for every tube that ran out at this tick
        AlarmAction alarm = AlarmAction::None;
    };

    // A button of a tube (0-based) was pressed; tag is one of ButtonTags.
    void Press(int tube, int tag);
    // One second passed. soundAvailable: an alarm can play; alarmPlaying: it plays now.
    TickResult Tick(bool soundAvailable, bool alarmPlaying);

    const Tube &tube(int index) const { return tubes_.at(index); }

    // "%.2d:%.2d" of minutes and seconds.
    static QString FormatSeconds(int seconds);
    // The file of the program folder for a picture.
    static QString PictureFile(Picture picture);

private:
    std::array<Tube, TubeCount> tubes_{};
};
