#include "platform/text/csv_file.h"

#include "platform/folders/picked_file.h"
#include "platform/text/unlabelled_text.h"

namespace ferry {

namespace {

// A block of the file: reading it, decoding it and splitting it takes about a
// millisecond, so a bound crossed or a stop ends the reading at once.
constexpr qsizetype kBlockBytes = 256 * 1024;

using Decoding = UnlabelledTextDecoder::Result;

struct Reading {
    std::optional<QList<CsvLine>> lines;
    bool notUtf8 = false; // text without a mark that is not UTF-8: read it again, one byte per character
};

Reading failed(CsvFileError *error, const QString &reason, bool refused)
{
    if (error) {
        error->refused = refused;
        error->reason = reason;
    }
    return Reading();
}

QString named(const PickedFile &file, const QString &reason)
{
    return QStringLiteral("\"%1\" %2").arg(file.path(), reason);
}

// The file read from its start in the reading given, a block at a time.
Reading readLines(const PickedFile &file, UnlabelledTextDecoder::Reading textReading, const CsvSyntax &syntax,
                  CsvFileError *error, const std::atomic<bool> *stop)
{
    UnlabelledTextDecoder decoder(textReading);
    CsvSplitter splitter(syntax);
    QString text;
    for (qint64 offset = 0;;) {
        if (stop && stop->load())
            return failed(error, named(file, QStringLiteral("was not read to its end: the reading was stopped")), false);
        PickedFileError readError;
        const std::optional<QByteArray> block = file.read(offset, kBlockBytes, &readError);
        if (!block)
            return failed(error, readError.reason, readError.refused);
        text.clear();
        const Decoding decoding = block->isEmpty() ? decoder.finish(&text) : decoder.add(*block, &text);
        if (decoding == Decoding::NotUtf8)
            return Reading{std::nullopt, true};
        if (decoding == Decoding::NotItsMark)
            return failed(error, named(file, decoder.reason()), true);
        if (!splitter.add(text))
            return failed(error, named(file, splitter.reason()), true);
        if (block->isEmpty())
            break;
        offset += block->size();
    }
    Reading reading{splitter.finish()};
    if (!reading.lines)
        return failed(error, named(file, splitter.reason()), true);
    return reading;
}

} // namespace

std::optional<QList<CsvLine>> readCsvFile(const QString &path, CsvQuotes quotes, qsizetype mostFields,
                                          CsvFileError *error, const std::atomic<bool> *stop)
{
    PickedFileError openError;
    const std::optional<PickedFile> file =
        PickedFile::open(path, kCsvFileSizeLimit, QStringLiteral("a CSV file"), &openError);
    if (!file)
        return failed(error, openError.reason, openError.refused).lines;
    const CsvSyntax syntax{quotes, mostFields, kCsvFieldLimit, kCsvLineLimit, kCsvLineFieldLimit};
    Reading reading = readLines(*file, UnlabelledTextDecoder::Reading::MarkOrUtf8, syntax, error, stop);
    if (reading.notUtf8)
        reading = readLines(*file, UnlabelledTextDecoder::Reading::OneBytePerChar, syntax, error, stop);
    return std::move(reading.lines);
}

} // namespace ferry
