/*
 * Returns whether the caller may go on: true with nothing unsaved, with DontSave, or after a
 * successful save; false on Cancel.
 */
#include "foundation/shell/UnsavedWork.h"

#include "foundation/settings/MyApp.h"

bool UnsavedWork::AskToSave(QWidget *owner, const std::function<bool()> &save) const
{
    if (!HasUnsavedWork())
        return true;
    switch (MyApp::AskSave(QStringLiteral("检测数据还没有保存，要保存吗"), owner)) {
    case SaveAnswer::Save: return save();
    case SaveAnswer::DontSave: return true;
    case SaveAnswer::Cancel: break;
    }
    return false;
}
