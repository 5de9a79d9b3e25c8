#pragma once
// The control and standard curve library as the channel windows call it: storing the control curve of a window,
// loading the last one when a window opens, and the curve browser. RegisterContrastLibrary installs the routines
// at start-up; until then (and in tests that install their own) every entry point does nothing and reports so.
#include <functional>

class TFrmCheckPesticideChild;

namespace ContrastCurveLibrary {

enum class SaveMode {
    ByDate,    // silently, under today's date, replacing that day's curve of the channel (a control that ran its time)
    Interactive,  // actSaveContrast: the operator stores it under a date or a name of his choice
    Standard   // ActSaveSTDContrast: a standard control curve
};

struct Routines {
    std::function<bool(TFrmCheckPesticideChild &, SaveMode)> save;
    std::function<bool(TFrmCheckPesticideChild &)> autoLoadLast;
    // place: the window's place on its page, 1..8.
    std::function<void(TFrmCheckPesticideChild &, int place)> browse;
};
void Install(const Routines &routines);

bool SaveContrastCurve(TFrmCheckPesticideChild &window, SaveMode mode);
bool AutoLoadLastContrast(TFrmCheckPesticideChild &window);
void ShowCurveBrowser(TFrmCheckPesticideChild &window, int place);

}  // namespace ContrastCurveLibrary
