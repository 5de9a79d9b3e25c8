/*
 * Fills the window registry with one show routine per food-check window kind. Each routine reads
 * its arguments from the QVariantList by position and forwards them to the window's static show
 * function, with the owner cast to a QWidget. Dialog routines wrap the show function's result in a
 * QVariant, and the query-window routines wrap the window as a QObject pointer. The two routines
 * whose show functions return nothing hand back an empty QVariant. Between the registrations, the
 * template pickers of the two entry forms are set to ChooseCheckTemplate.
 */
#include "foodcheck/forms/FoodCheckWindows.h"

#include "foodcheck/forms/CheckGCResult.h"
#include "foodcheck/forms/CheckMeatResult.h"
#include "foodcheck/forms/CheckOthersResult.h"
#include "foodcheck/forms/QueryCheckProxy.h"
#include "foodcheck/forms/SampleRegForm.h"
#include "foundation/dictionaries/forms/CheckModelDicts.h"
#include "foodcheck/forms/QueryCheckGC.h"
#include "foodcheck/forms/QueryCheckOthers.h"
#include "foodcheck/forms/QueryStatDaily.h"
#include "foodcheck/forms/StatDaily.h"

#include "foundation/shell/WindowRegistry.h"

#include <QWidget>

void RegisterFoodCheckWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    // args.value(i, default) falls back to the default when the list is too short, so an empty
    // list opens a new, editable entry. qobject_cast turns an owner that is not a widget into
    // nullptr.
    registry.registerShow(WindowKind::CheckOthersResult, [](QObject *owner, const QVariantList &args) {
        return QVariant(TFrmCheckOthersResult::ShowCheckOthersResultForm(
            qobject_cast<QWidget *>(owner), args.value(0, false).toBool(), args.value(1).toString(),
            args.value(2, true).toBool()));
    });
    // Each of the eight texts is read by position, and any missing one becomes an empty QString
    // through an invalid QVariant's toString().
    registry.registerShow(WindowKind::CheckOthersResultPrefilled, [](QObject *owner, const QVariantList &args) {
        return QVariant(TFrmCheckOthersResult::ShowCheckOthersResultFormPrefilled(
            qobject_cast<QWidget *>(owner), args.value(0).toString(), args.value(1).toString(),
            args.value(2).toString(), args.value(3).toString(), args.value(4).toString(), args.value(5).toString(),
            args.value(6).toString(), args.value(7).toString()));
    });
    // The show function returns nothing, so the caller always gets an invalid QVariant.
    registry.registerShow(WindowKind::QueryCheckProxy, [](QObject *owner, const QVariantList &) {
        TFrmQueryCheckProxy::ShowQueryCheckProxyForm(qobject_cast<QWidget *>(owner));
        return QVariant();
    });
    registry.registerShow(WindowKind::SampleReg, [](QObject *owner, const QVariantList &) {
        TFrmSampleReg::ShowSampleReg(qobject_cast<QWidget *>(owner));
        return QVariant();
    });
    // The template buttons of the other-method and qualitative/quantitative entries pick from the check templates.
    TFrmCheckOthersResult::chooseTemplate = ChooseCheckTemplate;
    TfrmGCCheck::chooseTemplate = ChooseCheckTemplate;
    registry.registerShow(WindowKind::CheckMeatResult, [](QObject *owner, const QVariantList &args) {
        return QVariant(TFrmCheckMeatResult::ShowCheckMeatResultForm(qobject_cast<QWidget *>(owner),
                                                                     args.value(0, false).toBool(),
                                                                     args.value(1).toString(),
                                                                     args.value(2, true).toBool()));
    });
    registry.registerShow(WindowKind::GCCheck, [](QObject *owner, const QVariantList &args) {
        return QVariant(TfrmGCCheck::ShowGCCheckForm(qobject_cast<QWidget *>(owner), args.value(0, false).toBool(),
                                                     args.value(1).toString()));
    });
    // QVariant::value returns an empty list when the first argument does not hold a
    // QList<GCHandedResult>, so the form opens with no handed results.
    registry.registerShow(WindowKind::GCCheckWithResults, [](QObject *owner, const QVariantList &args) {
        return QVariant(TfrmGCCheck::ShowGCCheckFormWithResults(qobject_cast<QWidget *>(owner),
                                                                args.value(0).value<QList<GCHandedResult>>(),
                                                                args.value(1).toString()));
    });
    // fromValue<QObject *> hands back the window object itself, which the caller can keep and
    // drive, instead of a save flag.
    registry.registerShow(WindowKind::QueryGCCheck, [](QObject *owner, const QVariantList &) {
        return QVariant::fromValue<QObject *>(TFrmQueryGCCheck::ShowQueryGCCheckForm(qobject_cast<QWidget *>(owner)));
    });
    // A missing first argument means the ordinary other-methods query, not the clenbuterol mode.
    registry.registerShow(WindowKind::QueryCheckOthers, [](QObject *owner, const QVariantList &args) {
        return QVariant::fromValue<QObject *>(TFrmQueryCheckOthers::ShowQueryCheckOthersForm(
            qobject_cast<QWidget *>(owner), args.value(0, false).toBool()));
    });
    registry.registerShow(WindowKind::Optizen2120, [](QObject *owner, const QVariantList &) {
        return QVariant::fromValue<QObject *>(TFrmQueryCheckOthers::ShowOptizen2120Form(qobject_cast<QWidget *>(owner)));
    });
    // With no arguments this opens a new report (false, empty ID), and the bool tells whether it
    // was saved.
    registry.registerShow(WindowKind::StatDaily, [](QObject *owner, const QVariantList &args) {
        return QVariant(TfrmStatDaily::ShowStatDailyForm(qobject_cast<QWidget *>(owner), args.value(0, false).toBool(),
                                                         args.value(1).toString()));
    });
    registry.registerShow(WindowKind::QueryStatDaily, [](QObject *owner, const QVariantList &) {
        return QVariant::fromValue<QObject *>(TfrmQueryStatDaily::ShowQueryStatDailyForm(qobject_cast<QWidget *>(owner)));
    });
}
