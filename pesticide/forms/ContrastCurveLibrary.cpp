/*
 * Keeps the installed routines in one function-local static and forwards each call to it; while a
 * routine is empty, save and auto-load return false and browse does nothing.
 */
#include "pesticide/forms/ContrastCurveLibrary.h"

namespace ContrastCurveLibrary {

namespace {
Routines &installed()
{
    static Routines routines;
    return routines;
}
}  // namespace

void Install(const Routines &routines)
{
    // Replaces all three routines at once, so a later call overwrites the earlier set.
    installed() = routines;
}

bool SaveContrastCurve(TFrmCheckPesticideChild &window, SaveMode mode)
{
    return installed().save ? installed().save(window, mode) : false;
}

bool AutoLoadLastContrast(TFrmCheckPesticideChild &window)
{
    return installed().autoLoadLast ? installed().autoLoadLast(window) : false;
}

void ShowCurveBrowser(TFrmCheckPesticideChild &window, int place)
{
    if (installed().browse)
        installed().browse(window, place);
}

}  // namespace ContrastCurveLibrary
