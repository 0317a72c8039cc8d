// What another process of the same user may put in the engine's work folder
// under the name of an item's file: a FIFO, a device, a sparse file of 100 GB,
// a hard link of a file elsewhere. The engine answers at once (the item not
// saved, or saved with a loss whose reason names the file), goes on with the
// next item and ends on a termination signal as it always does.
#include "engine_driver.h"
#include "engine_test_support.h"
#include "hang_limit.h"
#include "import_test_support.h"

#include "file_event_wait.h"

#include "engine/engine_folders.h"
#include "engine/item_record_reader.h"
#include "platform/text/utf16_file.h"
#include "platform/window/socket_io.h"
#include "shared/engine_messages.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace enginetest;
namespace window = ferry::window::detail;

namespace {

// Only stops a broken run: an answer takes a moment.
constexpr std::chrono::milliseconds kAnswerLimit{20000};
// The processor time an engine may use between a termination signal and its
// end: the rest of the command and the release of the session take tens of
// milliseconds, while a record's parse and calls that went on regardless took
// more than a minute.
constexpr std::chrono::milliseconds kWorkAfterSignal{2000};

const QByteArray kMessage = "From: News Desk <news@example.org>\r\nTo: reader@example.org\r\nSubject: Planted\r\n"
                            "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nThe text.\r\n";

struct Kind {
    const char *name;
    std::function<bool(const QByteArray &path)> plant;
    const char *reason; // what the reason says of the file
};

bool makeSparse(const QByteArray &path)
{
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::WriteOnly) && ::truncate(path.constData(), qint64(100) << 30) == 0;
}

// A file outside the work folder, reached through a hard link.
bool linkOutside(const QByteArray &path)
{
    const QString outside = freshFolder(QStringLiteral("planted-outside")) + QStringLiteral("/outside.txt");
    QFile file(outside);
    return file.open(QIODevice::WriteOnly) && file.write(ferry::toUtf16Le(u"outside")) > 0 && (file.close(), true)
        && ::link(QFile::encodeName(outside).constData(), path.constData()) == 0;
}

std::vector<Kind> kinds()
{
    std::vector<Kind> kinds = {
        {"FIFO", [](const QByteArray &p) { return ::mkfifo(p.constData(), 0600) == 0; }, "is a FIFO, not a regular file"},
        // The bound depends on the file (the item record has a bound of its own).
        {"sparse file of 100 GB", makeSparse, "holds 107374182400 bytes, more than the "},
        {"hard link", linkOutside, "has 2 links; a work file has only one"},
    };
    const QByteArray probe = QFile::encodeName(freshFolder(QStringLiteral("planted-device")) + QStringLiteral("/zero"));
    if (::mknod(probe.constData(), S_IFCHR | 0600, makedev(1, 5)) == 0)
        kinds.push_back({"device", [](const QByteArray &p) { return ::mknod(p.constData(), S_IFCHR | 0600, makedev(1, 5)) == 0; },
                         "is a character device, not a regular file"});
    else
        std::printf("no device node can be made here (%s): the device case is left out\n", std::strerror(errno));
    return kinds;
}

struct Place {
    const char *file;     // the name the planted file takes
    qint64 answer;        // what the engine answers for the item
    const char *listedAs; // for an attachment: the reason its pre-check gives to what is no regular file
};

// Each item has a record, a text body, an attachment list naming "a.txt" and
// that attachment; a MIME item has "EmlFile.Eml" (and "ssaa.txt") instead.
void writeItem(const Place &place)
{
    const bool mime = QByteArray(place.file) == "EmlFile.Eml" || QByteArray(place.file) == "ssaa.txt";
    QList<std::pair<QString, QByteArray>> files = {{"TextFile1.txt", ferry::toUtf16Le(u"the text")}};
    if (mime)
        files += {{"EmlFile.Eml", kMessage}, {"ssaa.txt", "Content-Type: text/html\r\n\r\n<html></html>\r\n"}};
    else
        files += {{"a.txt", "attached"}, {"Attchment.txt", ferry::toUtf16Le(u"a.txt\r\n")}};
    writeEngineItem(QStringLiteral("Planted in %1").arg(QLatin1String(place.file)), files);
}

// A record of the kind's fixed lines and then the piece again and again, up to
// the item record's bound.
QString recordAtTheBound(const QString &head, const QString &piece, const QString &tail = QString())
{
    const qsizetype units = qsizetype(kItemRecordSizeLimit / 2);
    const qsizetype times = (units - head.size() - tail.size()) / piece.size();
    return head + piece.repeated(times) + tail;
}

QString fixedHead(const char *keyword)
{
    return QString::fromLatin1(keyword) + QStringLiteral("\r\n").repeated(14);
}

// The processor time a running process has used so far (its user and system
// time in /proc/<pid>/stat); nothing when it cannot be read.
std::optional<std::chrono::milliseconds> cpuTimeOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The fields after the program's name, which ends with the last ")": the
    // state is field 3, the user and system times fields 14 and 15.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    const qint64 ticks = fields[11].toLongLong() + fields[12].toLongLong();
    return std::chrono::milliseconds(ticks * 1000 / ::sysconf(_SC_CLK_TCK));
}

// The processor time of the ended child processes this process has waited for.
std::chrono::milliseconds endedChildrenCpuTime()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &t) { return std::chrono::milliseconds(qint64(t.tv_sec) * 1000 + t.tv_usec / 1000); };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

} // namespace

TEST(EnginePlantedWorkFiles, ARefusedFileIsNamedInTheAnswerAndTheEngineGoesOnAndEnds)
{
    const Place places[] = {
        {"11comtextjj.txt", shared::SaveItemNotSaved, nullptr},
        {"Attchment.txt", shared::SaveItemSavedWithLoss, nullptr},
        {"a.txt", shared::SaveItemSavedWithLoss, "is not a file of the work folder"},
        {"TextFile1.txt", shared::SaveItemSavedWithLoss, nullptr},
        {"2Imagech111.html", shared::SaveItemSavedWithLoss, nullptr},
        {"EmlFile.Eml", shared::SaveItemSavedWithLoss, nullptr},
        {"ssaa.txt", shared::SaveItemSavedWithLoss, nullptr},
    };
    const QString work = GetEngineWorkFolder();
    for (const Kind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        EngineRun engine;
        ASSERT_NO_FATAL_FAILURE(openPstInbox(engine, QStringLiteral("planted"), QStringLiteral("PLANTED.pst")));
        for (const Place &place : places) {
            SCOPED_TRACE(place.file);
            writeItem(place);
            const QString path = work + QLatin1String(place.file);
            QFile::remove(path);
            ASSERT_TRUE(kind.plant(QFile::encodeName(path))) << std::strerror(errno);
            const bool asAttachment = place.listedAs && (QByteArray(kind.name) == "FIFO" || QByteArray(kind.name) == "device");
            const std::optional<qint64> answer = engine.sendWithin(shared::EngineMsgSaveItem, saveItemCommand(work), kAnswerLimit);
            ASSERT_TRUE(answer) << "the engine did not answer";
            EXPECT_EQ(*answer, place.answer);
            const QString named = asAttachment ? QStringLiteral("\"%1\" %2").arg(QLatin1String(place.file), QLatin1String(place.listedAs))
                                               : QStringLiteral("\"%1\" %2").arg(path, QLatin1String(kind.reason));
            const QStringList reasons = engine.takeReasons();
            EXPECT_TRUE(reasons.join(u'\n').contains(named)) << reasons.join(u'\n').toStdString();

            // The next item is saved whole.
            writeEngineItem(QStringLiteral("Whole"), {{"TextFile1.txt", ferry::toUtf16Le(u"the text")}});
            EXPECT_EQ(engine.sendWithin(shared::EngineMsgSaveItem, saveItemCommand(work), kAnswerLimit), shared::SaveItemSaved);
            EXPECT_TRUE(engine.takeReasons().isEmpty());
        }
        engine.process().terminate();
        EXPECT_TRUE(engine.process().waitForFinished(ferrytest::kHangLimitMs)) << "the engine did not end on a termination signal";
    }
}

// The wizard writes a few MiB into an item record at the most: a larger one is
// refused at once, and one at the bound, of whatever lines, is parsed in linear
// time and its lines, members and recipients stop at a termination signal, so
// the engine ends on one that comes once it has read the record with little
// more work (kWorkAfterSignal of processor time at the most).
TEST(EnginePlantedWorkFiles, AnItemRecordPastItsBoundIsRefusedAndOneAtItStopsItsWorkOnATerminationSignal)
{
    const QString work = GetEngineWorkFolder();
    const QString record = work + QStringLiteral("11comtextjj.txt");
    {
        EngineRun engine;
        ASSERT_NO_FATAL_FAILURE(openPstInbox(engine, QStringLiteral("planted-record"), QStringLiteral("RECORD.pst")));
        const QByteArray head = ferry::toUtf16Le(fixedHead("EMAIL"));
        const QByteArray over = head + QByteArray(kItemRecordSizeLimit + 1 - head.size(), 'x');
        writeEngineItem(QString(), {{"11comtextjj.txt", over}});
        EXPECT_EQ(engine.sendWithin(shared::EngineMsgSaveItem, saveItemCommand(work), kAnswerLimit), shared::SaveItemNotSaved);
        const QString reasons = engine.takeReasons().join(u'\n');
        EXPECT_TRUE(reasons.contains(QStringLiteral("\"%1\" holds %2 bytes, more than the %3 bytes").arg(record).arg(over.size()).arg(kItemRecordSizeLimit)))
            << reasons.toStdString();
        writeEngineItem(QStringLiteral("Whole"), {{"TextFile1.txt", ferry::toUtf16Le(u"the text")}});
        EXPECT_EQ(engine.sendWithin(shared::EngineMsgSaveItem, saveItemCommand(work), kAnswerLimit), shared::SaveItemSaved);
        ASSERT_TRUE(engine.close());
    }

    struct Shape {
        const char *name;
        QString text;
    };
    const QString item = QStringLiteral("<ITEM>");
    const QString end = QStringLiteral("</ITEM>");
    const qsizetype nested = (kItemRecordSizeLimit / 2 - 64) / (item.size() + 1 + end.size());
    const Shape shapes[] = {
        // Each line nested in the one before: once a copy of the rest for every line.
        {"nested item lines", fixedHead("CONTACT") + (item + u'x').repeated(nested) + end.repeated(nested)},
        // A call for every line, and a refused call for every line after the signal.
        {"contact lines", recordAtTheBound(fixedHead("CONTACT"), QStringLiteral("<ITEM>First Name : x</ITEM>\r\n"))},
        {"no item lines, only their ends", recordAtTheBound(fixedHead("CONTACT"), end)},
        {"empty lines", recordAtTheBound(fixedHead("CONTACT"), QStringLiteral("\r\n"))},
        {"list members", recordAtTheBound(fixedHead("DIST_LIST") + QStringLiteral("<ITEM>Distribution List : Group</ITEM>\r\n"),
                                          QStringLiteral("<ITEM>n : a</ITEM>\r\n"))},
        {"group names", recordAtTheBound(fixedHead("DIST_LIST") + QStringLiteral("<ITEM>Group : a"), QStringLiteral(";b"),
                                         QStringLiteral("</ITEM>\r\n"))},
        {"recipients", recordAtTheBound(QStringLiteral("EMAIL\r\n").repeated(6), QStringLiteral("a@b;"), QStringLiteral("\r\n").repeated(9))},
    };
    for (const Shape &shape : shapes) {
        SCOPED_TRACE(shape.name);
        // The engine's processor time is that of the children waited for since.
        const std::chrono::milliseconds childrenBefore = endedChildrenCpuTime();
        EngineRun engine;
        ASSERT_NO_FATAL_FAILURE(openPstInbox(engine, QStringLiteral("planted-record"), QStringLiteral("RECORD.pst")));
        const QByteArray bytes = ferry::toUtf16Le(shape.text);
        ASSERT_LE(bytes.size(), kItemRecordSizeLimit);
        ASSERT_GT(bytes.size(), kItemRecordSizeLimit - 256);
        writeEngineItem(QString(), {{"11comtextjj.txt", bytes}});
        // The signal comes once the engine has read the record: in the middle
        // of the command, before the record's parse and its calls.
        FileEventWait read(record, IN_CLOSE_NOWRITE);
        const ferry::FileDescriptor command = sendSaveItem(engine.title(), work);
        ASSERT_TRUE(read.wait(kAnswerLimit)) << "the engine did not read the record";
        const std::optional<std::chrono::milliseconds> beforeSignal = cpuTimeOf(engine.process().processId());
        ASSERT_TRUE(beforeSignal) << "the engine's processor time cannot be read";
        engine.process().terminate();
        ASSERT_TRUE(engine.process().waitForFinished(ferrytest::kHangLimitMs)) << "the engine did not end on a termination signal";
        // The work after the signal is measured in processor time, which a busy
        // machine does not stretch as it stretches the time on the clock.
        const std::chrono::milliseconds afterSignal = endedChildrenCpuTime() - childrenBefore - *beforeSignal;
        EXPECT_LT(afterSignal, kWorkAfterSignal) << "processor time after the signal: " << afterSignal.count() << " ms";
    }
}
