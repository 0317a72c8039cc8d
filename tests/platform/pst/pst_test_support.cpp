/*
 * Supplies shared helpers for the PST tests: per-test temporary files, running external programs
 * and collecting their output, reading generated file trees, and deterministic data and
 * timestamps. It also fills stores with mail and with contact, calendar, task, journal, note and
 * post items, and renders a store's folder tree as text. Timestamps and attachment bytes depend
 * only on their arguments, so stores built from the same calls give the same content, and
 * describe() gives stable text for comparing them.
 */
#include "pst_test_support.h"

#include "test_env.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sstream>

using namespace pst;

namespace psttest {

std::string tempPath(const QString& name)
{
    const QString dir = QDir::tempPath() + "/pst";
    QDir().mkpath(dir);
    const QString path = dir + "/" + name;
    // Any file left over from an earlier run is removed, so each caller starts without one.
    QFile::remove(path);
    return path.toStdString();
}

bool haveTool(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

QByteArray run(const QString& program, const QStringList& args, bool withStdErr)
{
    QProcess p;
    // With channels merged, stderr is part of the returned output.
    if (withStdErr)
        p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // After 60 seconds without finishing, the run is recorded as a failure and an empty result is
    // returned.
    if (!p.waitForFinished(60000)) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    const QByteArray out = p.readAllStandardOutput();
    // A crash or a nonzero exit is recorded as a non-fatal failure, and the output is still
    // returned to the caller.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << " " << args.join(' ').toStdString() << "\n"
                               << out.toStdString() << p.readAllStandardError().toStdString();
    return out;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QStringList filesBelow(const QString& dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    // Sorting makes the order independent of how the file system iterates.
    out.sort();
    return out;
}

QByteArray allText(const QString& dir, const QString& suffix)
{
    QByteArray all;
    for (const QString& f : filesBelow(dir)) {
        // An empty suffix selects every file. Each file's text is followed by a newline.
        if (suffix.isEmpty() || f.endsWith(suffix))
            all += readFile(dir + "/" + f) + "\n";
    }
    return all;
}

Bytes pattern(size_t size, uint32_t seed)
{
    Bytes b(size);
    // For seed 0 the state starts at 1 rather than 0, a state that xorshift never leaves.
    uint32_t x = seed * 2654435761u + 1;
    for (auto& c : b) {
        // This is a 32-bit xorshift step. Each output byte is the low byte of the new state, so a
        // given size and seed always give the same bytes.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = uint8_t(x);
    }
    return b;
}

// Day offsets shift a fixed base by whole days. For example, an offset of 2 adds 172800 seconds.
FileTime fixedTime(int dayOffset) { return FileTime::fromUnix(1700000000 + int64_t(dayOffset) * 86400); }

uint32_t addMail(Folder& folder, const std::u16string& subject, size_t attachmentSize, bool read)
{
    Message m = folder.createMessage(u"IPM.Note");
    m.setSubject(subject);
    // The plain, HTML and RTF bodies all embed the subject, so each body can be matched to its
    // message.
    m.setBody(u"Plain body of " + subject);
    m.setHtml("<html><body><p>HTML body of " + toUtf8(subject) + "</p></body></html>");
    m.setRtf("{\\rtf1\\ansi\\deff0 RTF body of " + toUtf8(subject) + "\\par}");
    m.set(tag::SenderName, PropValue::string(u"Sam Sender"));
    m.set(tag::SenderEmailAddress, PropValue::string(u"sam@example.com"));
    m.set(tag::SenderAddressType, PropValue::string(u"SMTP"));
    m.set(tag::SentRepresentingName, PropValue::string(u"Sam Sender"));
    m.set(tag::SentRepresentingEmailAddress, PropValue::string(u"sam@example.com"));
    m.set(makeTag(0x0064, PtypString), PropValue::string(u"SMTP"));   // sent representing address type
    m.set(makeTag(0x5D01, PtypString), PropValue::string(u"sam@example.com")); // sender SMTP address
    m.set(tag::ClientSubmitTime, PropValue::time(fixedTime()));
    m.set(tag::MessageDeliveryTime, PropValue::time(fixedTime()));
    m.set(tag::CreationTime, PropValue::time(fixedTime()));
    m.set(tag::LastModificationTime, PropValue::time(fixedTime()));
    m.addRecipient(Recipient::make(u"Ann Archer", u"ann@example.com", kRecipTo));
    m.addRecipient(Recipient::make(u"Carl Cole", u"carl@example.com", kRecipCc));
    m.setRead(read);
    if (attachmentSize > 0) {
        // The seed is the subject's length, so subjects of equal length get identical attachment
        // bytes.
        Attachment a = Attachment::make(u"data-" + subject + u".bin", pattern(attachmentSize, uint32_t(subject.size())),
                                        u"application/octet-stream");
        a.set(tag::CreationTime, PropValue::time(fixedTime()));
        a.set(tag::LastModificationTime, PropValue::time(fixedTime()));
        m.addAttachment(a);
    }
    // Returns the id that save() gives the new message.
    return m.save();
}

void addItemKinds(Store& store)
{
    Folder top = store.ipmSubtree();
    const FileTime start = fixedTime(10);
    // One hour after the start, counting 10,000,000 ticks per second.
    const FileTime end = FileTime{start.value + 3600ULL * 10000000ULL};
    // Creation and modification times are set to the fixed default, so repeated builds match.
    auto stamp = [](Message& m) {
        m.set(tag::CreationTime, PropValue::time(fixedTime()));
        m.set(tag::LastModificationTime, PropValue::time(fixedTime()));
    };

    Folder contacts = top.createChild(u"Contacts", u"IPF.Contact");
    {
        Message m = contacts.createMessage(u"IPM.Contact");
        m.setSubject(u"Grace Hopper");
        m.set(tag::DisplayName, PropValue::string(u"Grace Hopper"));
        m.set(tag::GivenName, PropValue::string(u"Grace"));
        m.set(tag::Surname, PropValue::string(u"Hopper"));
        m.set(makeTag(0x3A16, PtypString), PropValue::string(u"Navy"));          // company
        m.set(makeTag(0x3A08, PtypString), PropValue::string(u"+1 555 0100"));   // business phone
        m.setNamed(NamedProperty::byId(psetid::Address, 0x8083), PropValue::string(u"grace@example.com"));
        m.setNamed(NamedProperty::byId(psetid::Address, 0x8084), PropValue::string(u"Grace Hopper (grace@example.com)"));
        m.setNamed(NamedProperty::byId(psetid::Address, 0x8082), PropValue::string(u"SMTP"));
        m.setNamed(NamedProperty::byId(psetid::Address, 0x8015), PropValue::boolean(true)); // has picture
        m.setNamed(NamedProperty::byId(psetid::Address, 0x8005), PropValue::string(u"Hopper, Grace")); // file under
        m.setBody(u"Contact notes");
        m.addAttachment(Attachment::contactPhoto(pattern(3000, 7)));
        stamp(m);
        m.save();
    }
    Folder calendar = top.createChild(u"Calendar", u"IPF.Appointment");
    {
        Message m = calendar.createMessage(u"IPM.Appointment");
        m.setSubject(u"Design review");
        m.setBody(u"Agenda: everything");
        m.setNamed(NamedProperty::byId(psetid::Appointment, 0x820D), PropValue::time(start));
        m.setNamed(NamedProperty::byId(psetid::Appointment, 0x820E), PropValue::time(end));
        m.setNamed(NamedProperty::byId(psetid::Appointment, 0x8208), PropValue::string(u"Room 101"));
        m.setNamed(NamedProperty::byId(psetid::Appointment, 0x8205), PropValue::int32(2));
        m.setNamed(NamedProperty::byId(psetid::Appointment, 0x8215), PropValue::boolean(false));
        m.setNamed(NamedProperty::byId(psetid::Common, 0x8516), PropValue::time(start));
        m.setNamed(NamedProperty::byId(psetid::Common, 0x8517), PropValue::time(end));
        m.set(makeTag(0x0060, PtypTime), PropValue::time(start)); // start date
        m.set(makeTag(0x0061, PtypTime), PropValue::time(end));   // end date
        stamp(m);
        m.save();
    }
    Folder tasks = top.createChild(u"Tasks", u"IPF.Task");
    {
        Message m = tasks.createMessage(u"IPM.Task");
        m.setSubject(u"Write the report");
        m.setBody(u"Task body");
        m.setNamed(NamedProperty::byId(psetid::Task, 0x8101), PropValue::int32(1));     // in progress
        m.setNamed(NamedProperty::byId(psetid::Task, 0x8102), PropValue::float64(0.5)); // percent complete
        m.setNamed(NamedProperty::byId(psetid::Task, 0x8104), PropValue::time(start));
        m.setNamed(NamedProperty::byId(psetid::Task, 0x8105), PropValue::time(end));
        stamp(m);
        m.save();
    }
    Folder journal = top.createChild(u"Journal", u"IPF.Journal");
    {
        Message m = journal.createMessage(u"IPM.Activity");
        m.setSubject(u"Phone call with Ann");
        m.setBody(u"Journal body");
        m.setNamed(NamedProperty::byId(psetid::Log, 0x8700), PropValue::string(u"Phone call"));
        m.setNamed(NamedProperty::byId(psetid::Log, 0x8706), PropValue::time(start));
        m.setNamed(NamedProperty::byId(psetid::Log, 0x8708), PropValue::time(end));
        stamp(m);
        m.save();
    }
    {
        // The distribution list is placed in the Contacts folder next to the contact.
        Message m = contacts.createMessage(u"IPM.DistList");
        m.setSubject(u"Team list");
        m.set(tag::DisplayName, PropValue::string(u"Team list"));
        m.setNamed(NamedProperty::byId(psetid::Address, 0x8053), PropValue::string(u"Team list"));
        Bytes oneOff = makeEntryId(Bytes(16, 0x81), 0); // member entry ids are opaque to the store
        m.setNamed(NamedProperty::byId(psetid::Address, 0x8055), PropValue::multiBinary({oneOff}));
        // Both named properties receive the same single entry id.
        m.setNamed(NamedProperty::byId(psetid::Address, 0x8054), PropValue::multiBinary({oneOff}));
        stamp(m);
        m.save();
    }
    Folder notes = top.createChild(u"Notes", u"IPF.StickyNote");
    {
        Message m = notes.createMessage(u"IPM.StickyNote");
        m.setSubject(u"Sticky reminder");
        m.setBody(u"Sticky reminder\r\nbuy milk");
        m.setNamed(NamedProperty::byId(psetid::Note, 0x8B00), PropValue::int32(3));
        stamp(m);
        m.save();
    }
    Folder posts = top.createChild(u"Posts", u"IPF.Note");
    {
        Message m = posts.createMessage(u"IPM.Post");
        m.setSubject(u"A post");
        m.setBody(u"Post body");
        stamp(m);
        m.save();
    }
}

namespace {

void describeFolder(std::ostringstream& out, const Folder& f, int depth)
{
    // Each folder line is indented two spaces per level. Its messages are indented two spaces
    // further.
    out << std::string(size_t(depth) * 2, ' ') << toUtf8(f.displayName()) << " [" << toUtf8(f.containerClass())
        << "] count=" << f.contentCount() << " unread=" << f.unreadCount() << "\n";
    for (uint32_t id : f.messageIds()) {
        StoredMessage m = f.message(id);
        out << std::string(size_t(depth) * 2 + 2, ' ') << toUtf8(m.messageClass()) << " \"" << toUtf8(m.subject())
            << "\" flags=" << m.flags() << " body=" << m.body().size() << " rtf=" << m.rtf().size();
        for (const PropertyMap& r : m.recipients()) {
            auto n = r.find(tagId(tag::DisplayName));
            // A recipient without a display name prints as an empty "to:" entry.
            out << " to:" << (n == r.end() ? "" : n->second.asUtf8());
        }
        for (const StoredAttachment& a : m.attachments())
            out << " att:" << toUtf8(a.fileName()) << "/" << a.data().size();
        out << "\n";
    }
    // Child folders are visited depth first, in the order children() returns them.
    for (const Folder& c : f.children())
        describeFolder(out, c, depth + 1);
}

} // namespace

std::string describe(const Store& store)
{
    std::ostringstream out;
    // Starting from the root folder rather than the IPM subtree includes every folder of the
    // store.
    describeFolder(out, store.rootFolder(), 0);
    return out.str();
}

} // namespace psttest
