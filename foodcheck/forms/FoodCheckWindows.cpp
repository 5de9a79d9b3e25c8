#include "foodcheck/forms/FoodCheckWindows.h"

#include "foodcheck/forms/CheckGCResult.h"
#include "foodcheck/forms/CheckMeatResult.h"
#include "foodcheck/forms/CheckOthersResult.h"

#include "foundation/WindowRegistry.h"

#include <QWidget>

void RegisterFoodCheckWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.registerShow(WindowKind::CheckOthersResult, [](QObject *owner, const QVariantList &args) {
        return QVariant(TFrmCheckOthersResult::ShowCheckOthersResultForm(
            qobject_cast<QWidget *>(owner), args.value(0, false).toBool(), args.value(1).toString(),
            args.value(2, true).toBool()));
    });
    registry.registerShow(WindowKind::CheckOthersResultPrefilled, [](QObject *owner, const QVariantList &args) {
        return QVariant(TFrmCheckOthersResult::ShowCheckOthersResultFormPrefilled(
            qobject_cast<QWidget *>(owner), args.value(0).toString(), args.value(1).toString(),
            args.value(2).toString(), args.value(3).toString(), args.value(4).toString(), args.value(5).toString(),
            args.value(6).toString(), args.value(7).toString()));
    });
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
    registry.registerShow(WindowKind::GCCheckWithResults, [](QObject *owner, const QVariantList &args) {
        return QVariant(TfrmGCCheck::ShowGCCheckFormWithResults(qobject_cast<QWidget *>(owner),
                                                                args.value(0).toStringList(),
                                                                args.value(1).toString()));
    });
}
