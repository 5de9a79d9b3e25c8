#include "app/mainwindow/RegisterWindows.h"

#include "foundation/Dictionary.h"
#include "foundation/WindowRegistry.h"
#include "foundation/forms/PublicEdit.h"

#include <QWidget>

namespace {

// The dictionaries, by their form class name (the check templates' form joins when it lands).
void registerDictionaries(WindowRegistry &registry)
{
    registry.registerShow(WindowKind::Dictionary, [](QObject *owner, const QVariantList &args) {
        const QString formClass = args.value(0).toString();
        for (const DictionaryDescriptor &d : AllDictionaries())
            if (d.formClass == formClass) {
                TFrmPublicEdit::ShowDictionaryForm(d.kind, qobject_cast<QWidget *>(owner));
                return QVariant(true);
            }
        return QVariant(false);
    });
}

}  // namespace

void RegisterProgramWindows()
{
    // One line per subsystem's windows, as they land.
    WindowRegistry &registry = WindowRegistry::instance();
    registerDictionaries(registry);
}
