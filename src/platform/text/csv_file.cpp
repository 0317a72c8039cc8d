#include "platform/text/csv_file.h"

#include "platform/folders/picked_file.h"
#include "platform/text/unlabelled_text.h"

namespace ferry {

namespace {

std::optional<QList<CsvLine>> fail(CsvFileError *error, const QString &reason, bool refused)
{
    if (error) {
        error->refused = refused;
        error->reason = reason;
    }
    return std::nullopt;
}

} // namespace

std::optional<QList<CsvLine>> readCsvFile(const QString &path, CsvQuotes quotes, qsizetype mostFields,
                                          CsvFileError *error)
{
    PickedFileError readError;
    const std::optional<QByteArray> bytes =
        readPickedFile(path, kCsvFileSizeLimit, QStringLiteral("a CSV file"), &readError);
    if (!bytes)
        return fail(error, readError.reason, readError.refused);
    QString reason;
    const std::optional<QString> text = decodeUnlabelledText(*bytes, &reason);
    if (!text)
        return fail(error, QStringLiteral("\"%1\" %2").arg(path, reason), true);
    std::optional<QList<CsvLine>> lines = splitCsvLines(*text, {quotes, mostFields, kCsvFieldLimit, kCsvLineLimit, kCsvLineFieldLimit}, &reason);
    if (!lines)
        return fail(error, QStringLiteral("\"%1\" %2").arg(path, reason), true);
    return lines;
}

} // namespace ferry
