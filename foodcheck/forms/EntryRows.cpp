/*
 * Keeps a record's column texts and the editors of one or more vertical grids in step, through a
 * table of bindings from a row name and editor index to a column and a way of showing it. read
 * copies one edited editor into the record, and write then copies the record back into every other
 * editor. connectEdits routes each bound editor's edits to a callback. Rows are looked up by name
 * across the grids given to setGrids, so every lookup returns nullptr until that call.
 */
#include "foodcheck/forms/EntryRows.h"

#include "foodcheck/EntryValues.h"
#include "foodcheck/forms/EntryFormParts.h"

#include "foundation/text/DateText.h"
#include "foundation/widgets/EnvironmentSave.h"
#include "foundation/widgets/VerticalGrid.h"

EntryRows::EntryRows(TEntryMemory &entry, std::span<const EntryRowBinding> bindings)
    : entry_(entry)
    , bindings_(bindings)
{
}

TcxCustomRow *EntryRows::row(const QString &name) const
{
    // Grids are searched in the order they were given, and the first grid holding the name wins.
    for (TcxVerticalGrid *g : grids_)
        if (TcxCustomRow *r = g->row(name))
            return r;
    return nullptr;
}

TcxRowEditor *EntryRows::editor(const QString &rowName, int index) const
{
    TcxCustomRow *r = row(rowName);
    return r ? r->editor(index) : nullptr;
}

TcxRowEditor *EntryRows::editor(const EntryRowBinding &binding) const
{
    return editor(QLatin1String(binding.row), binding.index);
}

TcxRowEditor *EntryRows::shownEditor(const QString &column) const
{
    for (const EntryRowBinding &b : bindings_) {
        // Columns match regardless of case, bindings are tried in table order, and a column whose
        // rows are all hidden gives nullptr.
        if (column.compare(QLatin1String(b.column), Qt::CaseInsensitive) != 0)
            continue;
        if (TcxCustomRow *r = row(QLatin1String(b.row)); r && r->isVisible())
            return r->editor(b.index);
    }
    return nullptr;
}

QString EntryRows::caption(const QString &column) const
{
    const TcxRowEditor *e = shownEditor(column);
    return e ? e->caption() : QString();
}

void EntryRows::connectEdits(QObject *context, const std::function<void(TcxRowEditor *)> &edited) const
{
    for (const EntryRowBinding &b : bindings_) {
        // Every binding's row must already exist in the grids when this runs, because its editor
        // is connected directly.
        TcxRowEditor *e = editor(b);
        QObject::connect(e, &TcxRowEditor::edited, context, [edited, e] { edited(e); });
    }
}

void EntryRows::connectButtons(QObject *context, std::initializer_list<std::pair<const char *, int>> editors,
                               const ButtonClicked &clicked) const
{
    for (const auto &[name, index] : editors) {
        const QString rowName = QLatin1String(name);
        const int editorIndex = index;
        // The row name and index are copied into the lambda, since the initializer list does not
        // outlive the call.
        QObject::connect(editor(rowName, editorIndex), &TcxRowEditor::buttonClicked, context,
                         [clicked, rowName, editorIndex](int button) { clicked(rowName, editorIndex, button); });
    }
}

void EntryRows::write(const TcxRowEditor *except, const TcxRowEditor *partner) const
{
    for (const EntryRowBinding &b : bindings_) {
        TcxRowEditor *e = editor(b);
        // Both editors are skipped: the edited one keeps its text and cursor, and the partner of a
        // date-time pair keeps its half-typed part.
        if (e == except || e == partner)
            continue;
        const QString stored = entry_.text(QLatin1String(b.column));
        QString text = stored;
        if (b.shown == EntryShown::Date) {
            // A Date editor shows only the date half of the stored date-time.
            text = EntryFormParts::DateTimeParts(stored).first;
        } else if (b.shown == EntryShown::DatePart || b.shown == EntryShown::TimePart) {
            // The two parts show a whole date-time only: while one is being typed the column holds no date-time,
            // and each part keeps what it shows. Without a date the time shown stays too, so that a date typed or
            // picked again takes it along.
            if (!DateText::Parse(stored)) {
                // A blank column clears the date; a stored text that is no date is shown where nothing is typed.
                const bool untyped = e->displayText().isEmpty() &&
                                     editor(QLatin1String(b.partnerRow), b.partnerIndex)->displayText().isEmpty();
                // Example: a blank stored text clears the date part and leaves the time part as it
                // is; a stored text that is no date appears in the date part only while both parts
                // are empty; otherwise neither part changes.
                if (b.shown == EntryShown::DatePart && (stored.trimmed().isEmpty() || untyped))
                    e->setDisplayText(stored.trimmed());
                continue;
            }
            const auto parts = EntryFormParts::DateTimeParts(stored);
            // A parsable stored value gives the date part its date half and the time part its time
            // half.
            text = b.shown == EntryShown::DatePart ? parts.first : parts.second;
        }
        e->setDisplayText(text);
    }
}

void EntryRows::read(TcxRowEditor *e, const TextEdited &textEdited)
{
    for (const EntryRowBinding &b : bindings_) {
        if (editor(b) != e)
            continue;
        const QString column = QLatin1String(b.column);
        switch (b.shown) {
        case EntryShown::Text: {
            const QString text = e->displayText();
            // textEdited may take the text itself by returning true; otherwise the text is stored
            // unchanged.
            if (!textEdited || !textEdited(column, text))
                entry_.setText(column, text);
            break;
        }
        case EntryShown::Id:
            // An Id editor stores its value, not the text it shows.
            entry_.setText(column, e->value().toString());
            break;
        case EntryShown::Date:
            entry_.setText(column, EntryFormParts::TypedDate(e->displayText()));
            break;
        case EntryShown::DatePart:
        case EntryShown::TimePart: {
            TcxRowEditor *partner = editor(QLatin1String(b.partnerRow), b.partnerIndex);
            const bool isDate = b.shown == EntryShown::DatePart;
            const QString date = (isDate ? e : partner)->displayText().trimmed();
            const QString time = (isDate ? partner : e)->displayText().trimmed();
            // No date is no time, whatever the time editor holds.
            entry_.setText(column, date.isEmpty()
                                       ? QString()
                                       : (EntryFormParts::TypedDate(date) + QLatin1Char(' ') + time).trimmed());
            // The other part is never written from this one: it keeps what it shows, key by key.
            write(e, partner);
            // This returns instead of breaking, so the write(e) below does not run and rewrite the
            // partner.
            return;
        }
        }
        break;
    }
    // This is reached for every other kind, and also when no binding holds this editor; the record
    // is then unchanged, but the other editors are still rewritten.
    write(e);
}

void EntryRows::readKept()
{
    for (TcxVerticalGrid *g : grids_) {
        for (TcxCustomRow *r : g->rows()) {
            // Only rows tagged for remembering are read, and a row with several bindings writes
            // each of its columns.
            if (r->tag() != TEnvironmentSave::RememberTag)
                continue;
            for (const EntryRowBinding &b : bindings_)
                if (QLatin1String(b.row) == r->objectName()) {
                    const QString shown = r->editor(b.index)->displayText();
                    // A Date row is stored in its typed-date form; every other kind, Id included,
                    // stores the text shown.
                    entry_.setText(QLatin1String(b.column),
                                   b.shown == EntryShown::Date ? EntryFormParts::TypedDate(shown) : shown);
                }
        }
    }
}
