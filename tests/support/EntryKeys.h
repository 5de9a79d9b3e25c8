#pragma once
// The keys of the entry windows' tests, a key at a time: Tab to a row's editor, one part of a date-time typed anew
// while the other must keep what it shows, and a dictionary picker chosen from by its pinyin initials.
#include "tests/support/Keyboard.h"
#include "tests/support/ShownScripts.h"

#include "foundation/dictionaries/forms/PublicEdit.h"
#include "foundation/widgets/VerticalGrid.h"

#include <gtest/gtest.h>

// Tab (Shift: back) until the focus is in the row's editor.
inline void TabToRow(const TcxRowEditor *editor, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    Keyboard::tabTo(editor->widget(), modifiers);
}

// The field with the focus typed anew, a key at a time, while `other` shows what it showed after every key.
inline void RetypeKeeping(const QString &text, const TcxRowEditor *other)
{
    const QString kept = other->displayText();
    Keyboard::retype(text, [&](QChar c) {
        EXPECT_EQ(other->displayText(), kept) << "after " << QString(c).toStdString();
    });
}

// The picker that opens next (a field's picker opened by Alt+Down or F4) gets `initials` typed into its search and
// Return takes the row it shows. The script is one of the test's shown scripts: a picker that never opens fails.
inline void PickNextByInitials(ShownScripts &scripts, const char *initials,
                               const std::source_location &where = std::source_location::current())
{
    scripts.whenShown<TFrmPublicEdit>(
        [initials](TFrmPublicEdit &) {
            Keyboard::type(QLatin1String(initials));
            Keyboard::press(Qt::Key_Return);
        },
        where);
}
