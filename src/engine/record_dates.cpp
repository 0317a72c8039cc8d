#include "engine/record_dates.h"

#include "engine/error_text.h"
#include "engine/log_manager.h"
#include "platform/notes/notes_date_text.h"
#include "platform/outlook/variant.h"

std::optional<double> ParseCreationDate(const QString &text)
{
    QString value = text.section(u';', 0, 0);
    value.remove(QStringLiteral("Creation Date : "));
    const std::optional<notesrt::NotesDateText> parsed = notesrt::parseNotesDateText(value);
    if (!parsed)
        return std::nullopt;
    const QDate day = parsed->date.value_or(QDate(1899, 12, 30));
    return outlook::toAutomationDate(QDateTime(day, parsed->time.value_or(QTime(0, 0))));
}

void SetRecordDate(const outlook::DispatchRef &item, outlook::DispId id, const QString &text, const QString &field,
                   CLogManager &log)
{
    const std::optional<double> date = ParseCreationDate(text);
    if (!date)
        return;
    QString error;
    if (!Guarded([&] { item.setProperty(id, outlook::Variant::date(*date)); }, &error))
        log.WriteItemLoss(QStringLiteral("Failed : %1 cannot be set with error : %2").arg(field, error));
}
