/*
 * Builds the save, auto-load and browse routines around a channel window and installs them into
 * ContrastCurveLibrary in one call.
 */
#include "pesticide/forms/RegisterContrastLibrary.h"

#include "foundation/settings/Clock.h"
#include "pesticide/forms/CheckPesticideChild.h"
#include "pesticide/forms/ContrastCurveLibrary.h"
#include "pesticide/forms/LoadContrast.h"
#include "pesticide/forms/SaveContrast.h"
#include "pesticide/forms/SaveStandardContrast.h"

#include <QDate>
#include <QDateTime>

void RegisterContrastLibrary()
{
    ContrastCurveLibrary::Routines routines;
    // ByDate saves with no dialog under today's date. Interactive lets the save dialog choose
    // by-date or a name and a date, and returns false when the dialog is cancelled. Standard hands
    // the whole save to the standard dialog.
    routines.save = [](TFrmCheckPesticideChild &window, ContrastCurveLibrary::SaveMode mode) {
        switch (mode) {
        case ContrastCurveLibrary::SaveMode::ByDate:
            return window.SaveContrastCurve(true, QString(), true, Clock::now().date());
        case ContrastCurveLibrary::SaveMode::Interactive: {
            bool byDate = true;
            QString name;
            QDate date;
            if (!TFrmSaveContrast::ShowSaveContrast(window.ChannelNo(), byDate, name, date, &window))
                return false;
            return window.SaveContrastCurve(byDate, name, false, date);
        }
        case ContrastCurveLibrary::SaveMode::Standard:
            return TFrmSaveStandardContrast::ShowSaveStandardContrast(window.ChannelNo(), &window);
        }
        // Any mode not handled above saves nothing.
        return false;
    };
    routines.autoLoadLast = [](TFrmCheckPesticideChild &window) { return window.AutoLoadLastContrast(); };
    // The window is passed as caller, so its channel becomes the browser's active one.
    routines.browse = [](TFrmCheckPesticideChild &window, int place) {
        TFrmLoadContrast::ShowLoadContrast(place, &window);
    };
    ContrastCurveLibrary::Install(routines);
}
