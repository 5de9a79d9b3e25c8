/*
 * Keeps the state of the ten tubes. Press sets a tube's countdown and picture; Tick counts every
 * running tube down one second and reports beeps and alarm changes.
 */
#include "foundation/shell/TubeTimers.h"

void TTubeTimers::Press(int tube, int tag)
{
    // at throws std::out_of_range for a tube outside 0..9.
    Tube &t = tubes_.at(tube);
    t.secondsLeft = tag;
    if (tag == Stop) {
        t.text = QStringLiteral("--:--");
        t.picture = Picture::Empty;
    } else {
        t.picture = Picture::Running;
    }
    t.boxTag = 0;
}

TTubeTimers::TickResult TTubeTimers::Tick(bool soundAvailable, bool alarmPlaying)
{
    TickResult result;
    bool anyRunOut = false;
    for (Tube &t : tubes_) {
        if (t.boxTag == 1)
            anyRunOut = true;
        if (t.secondsLeft < 0)
            continue;
        t.text = FormatSeconds(t.secondsLeft);
        // At zero the tube shows 00:00 and RunOut. The decrement then leaves it at -1, so it stops
        // counting, while its box tag stays 1 until the next Press.
        if (t.secondsLeft == 0) {
            t.picture = Picture::RunOut;
            t.boxTag = 1;
            result.beeps += 2;
        }
        --t.secondsLeft;
    }
    if (anyRunOut && soundAvailable && !alarmPlaying)
        result.alarm = AlarmAction::Start;
    else if (!anyRunOut && alarmPlaying)
        result.alarm = AlarmAction::Stop;
    return result;
}

QString TTubeTimers::FormatSeconds(int seconds)
{
    return QString::asprintf("%.2d:%.2d", seconds / 60, seconds % 60);
}

QString TTubeTimers::PictureFile(Picture picture)
{
    switch (picture) {
    case Picture::Empty: return QStringLiteral("empty.bmp");
    case Picture::Running: return QStringLiteral("full0.bmp");
    case Picture::RunOut: return QStringLiteral("full.bmp");
    }
    return {};
}
