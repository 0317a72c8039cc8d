#include "outlook_test_support.h"

#include "hang_limit.h"
#include "platform/outlook/stoppable_work.h"
#include "platform/pst/store.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <gtest/gtest.h>


using namespace outlook;
using namespace outlooktest;

namespace {

class OutlookMail : public OutlookTest {
protected:
    void SetUp() override
    {
        OutlookTest::SetUp();
        m_dir = freshFolder(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        m_path = m_dir + QStringLiteral("/mail.pst");
        makeProfile(QStringLiteral("{TEMP}"), QStringLiteral("MSPST MS"));
        m_session = logon(QStringLiteral("{TEMP}"));
        m_store = m_session.getProperty(dispid::session::Stores).toDispatch().invokeMethod(dispid::stores::AddPSTStore, {m_path, 1, QStringLiteral("MAIL")}).toDispatch();
        m_inbox = m_store.getProperty(dispid::store::RootFolder).toDispatch().getProperty(dispid::folder::Folders).toDispatch()
                      .invokeMethod(dispid::folders::Add, {QStringLiteral("Inbox"), QStringLiteral("IPF.NOTE")}).toDispatch();
    }

    DispatchRef newItem() { return m_inbox.getProperty(dispid::folder::Items).toDispatch().invokeMethod(dispid::items::Add, {QStringLiteral("IPM.Post")}).toDispatch(); }

    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_dir + QLatin1Char('/') + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    pst::StoredMessage onlyMessage()
    {
        m_reader = pst::Store::open(m_path.toStdString(), false);
        const pst::Folder f = *m_reader.ipmSubtree().findChild(u"Inbox");
        EXPECT_EQ(f.messageIds().size(), 1u);
        return f.message(f.messageIds().front());
    }

    QByteArray readpstText()
    {
        m_store.invokeMethod(dispid::store::Flush); // other programs read what a flush left
        const QString out = m_dir + QStringLiteral("/readpst");
        QDir().mkpath(out);
        run(QStringLiteral("readpst"), {QStringLiteral("-j"), QStringLiteral("0"), QStringLiteral("-o"), out, m_path});
        return allText(out);
    }

    QByteArray pffText()
    {
        m_store.invokeMethod(dispid::store::Flush);
        run(QStringLiteral("pffexport"), {QStringLiteral("-q"), QStringLiteral("-t"), m_dir + QStringLiteral("/pff"), m_path});
        return allText(m_dir + QStringLiteral("/pff.export"));
    }

    QString m_dir, m_path;
    DispatchRef m_session, m_store, m_inbox;
    pst::Store m_reader;
};

QString recipientText(const pst::PropertyMap &r, pst::PropTag t)
{
    auto it = r.find(pst::tagId(t));
    return it == r.end() ? QString() : QString::fromStdU16String(it->second.asString());
}

const char kMessage[] =
    "Return-Path: <anna@example.de>\r\n"
    "Message-ID: <4711@example.de>\r\n"
    "Date: Fri, 15 Mar 2019 10:30:00 +0100\r\n"
    "From: =?UTF-8?Q?J=C3=BCrgen_M=C3=BCller?= <juergen@example.de>\r\n"
    "Sender: Anna Assistent <anna@example.de>\r\n"
    "To: \"Smith, Ann\" <ann@acme.example>, bob@acme.example\r\n"
    "Cc: =?ISO-8859-1?Q?Fran=E7ois?= <francois@example.fr>\r\n"
    "Bcc: hidden@acme.example\r\n"
    "Subject: =?UTF-8?B?R3LDvMOfZSBhdXMgS8O2bG4=?=\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"outer\"\r\n"
    "\r\n"
    "--outer\r\n"
    "Content-Type: multipart/related; boundary=\"related\"\r\n"
    "\r\n"
    "--related\r\n"
    "Content-Type: multipart/alternative; boundary=\"alt\"\r\n"
    "\r\n"
    "--alt\r\n"
    "Content-Type: text/plain; charset=iso-8859-1\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n"
    "\r\n"
    "Sch=F6ne Gr=FC=DFe\r\n"
    "--alt\r\n"
    "Content-Type: text/html; charset=utf-8\r\n"
    "\r\n"
    "<html><body><p>Sch\xC3\xB6ne Gr\xC3\xBC\xC3\x9F" "e</p><img src=\"cid:logo@example.de\"></body></html>\r\n"
    "--alt--\r\n"
    "--related\r\n"
    "Content-Type: image/png\r\n"
    "Content-ID: <logo@example.de>\r\n"
    "Content-Disposition: inline\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "iVBORw0KGgo=\r\n"
    "--related--\r\n"
    "--outer\r\n"
    "Content-Type: application/pdf\r\n"
    "Content-Disposition: attachment; filename*=UTF-8''Bericht%20M%C3%A4rz.pdf\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "JVBERi0xLjQ=\r\n"
    "--outer\r\n"
    "Content-Type: message/rfc822\r\n"
    "\r\n"
    "From: someone@example.com\r\n"
    "Subject: Forwarded note\r\n"
    "\r\n"
    "Inner body\r\n"
    "--outer--\r\n";

// How often a save of the item asks the call stop when nothing stops it.
int AsksOfAWholeSave(DispatchRef &item)
{
    int asks = 0;
    setCallStop([&asks] { return ++asks, false; });
    const auto noStop = qScopeGuard([] { setCallStop({}); });
    item.invokeMethod(dispid::item::Save);
    return asks;
}

// A save of the item whose call stop is set after it has asked `allowed` times.
struct StoppedSave {
    int32_t code = 0;
    QString message;
    int asked = 0;
};

StoppedSave SaveStoppedAfter(DispatchRef &item, int allowed)
{
    StoppedSave save;
    setCallStop([&save, allowed] { return ++save.asked > allowed; });
    const auto noStop = qScopeGuard([] { setCallStop({}); });
    try {
        item.invokeMethod(dispid::item::Save);
    } catch (const OutlookError &e) {
        save.code = e.code();
        save.message = e.message();
    }
    return save;
}

} // namespace

TEST_F(OutlookMail, ImportsAnRfc822FileWithItsHeadersBodiesAndParts)
{
    const QString eml = write(QStringLiteral("EmlFile.Eml"), QByteArray(kMessage));
    DispatchRef item = newItem();
    item.invokeMethod(dispid::item::Import, {eml, 1024});
    EXPECT_EQ(item.getProperty(dispid::item::Subject).toString(), QStringLiteral("Grüße aus Köln"));
    EXPECT_EQ(item.getProperty(dispid::item::SenderName).toString(), QStringLiteral("Anna Assistent"));
    EXPECT_EQ(item.getProperty(dispid::item::SentOnBehalfOfName).toString(), QStringLiteral("Jürgen Müller"));
    EXPECT_EQ(item.getProperty(dispid::item::SentOn).toDateTime().toUTC(), QDateTime(QDate(2019, 3, 15), QTime(9, 30), Qt::UTC));
    EXPECT_EQ(item.getProperty(dispid::item::To).toString(), QStringLiteral("Smith, Ann; bob@acme.example"));
    item.setProperty(dispid::item::MessageClass, QStringLiteral("IPM.Note"));
    item.invokeMethod(dispid::item::Save);

    const pst::StoredMessage m = onlyMessage();
    EXPECT_EQ(m.messageClass(), u"IPM.Note");
    EXPECT_EQ(QString::fromStdU16String(m.body()).trimmed(), QStringLiteral("Schöne Grüße"));
    const pst::Bytes html = m.html();
    EXPECT_TRUE(QString::fromUtf8(reinterpret_cast<const char *>(html.data()), qsizetype(html.size())).contains(QStringLiteral("Schöne Grüße")));
    EXPECT_TRUE(QString::fromStdU16String(m.getString(0x007D001F)).contains(QStringLiteral("Message-ID: <4711@example.de>")));
    EXPECT_EQ(m.getString(0x1035001F), u"<4711@example.de>");
    ASSERT_EQ(m.recipients().size(), 4u);
    const std::vector<std::pair<QString, int>> recipients = {{QStringLiteral("ann@acme.example"), 1}, {QStringLiteral("bob@acme.example"), 1},
                                                             {QStringLiteral("francois@example.fr"), 2}, {QStringLiteral("hidden@acme.example"), 3}};
    for (size_t i = 0; i < recipients.size(); ++i) {
        EXPECT_EQ(recipientText(m.recipients()[i], pst::tag::EmailAddress), recipients[i].first);
        EXPECT_EQ(m.recipients()[i].at(pst::tagId(pst::tag::RecipientType)).asInt32(), recipients[i].second);
    }
    EXPECT_EQ(recipientText(m.recipients()[2], pst::tag::DisplayName), QStringLiteral("François"));
    ASSERT_EQ(m.attachments().size(), 3u);
    EXPECT_EQ(m.attachments()[0].props.at(pst::tagId(pst::tag::AttachContentId)).asString(), u"logo@example.de");
    EXPECT_EQ(m.attachments()[0].data(), (pst::Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    EXPECT_EQ(m.attachments()[1].fileName(), u"Bericht März.pdf");
    EXPECT_EQ(m.attachments()[2].fileName(), u"Forwarded note.eml");

    if (!haveTool(QStringLiteral("readpst")) || !haveTool(QStringLiteral("pffexport")))
        GTEST_SKIP() << "readpst or pffexport is not installed";
    const QByteArray text = readpstText();
    EXPECT_TRUE(text.contains("juergen@example.de")) << text.toStdString();
    EXPECT_TRUE(text.contains("Content-Id: <logo@example.de>") || text.contains("Content-ID: <logo@example.de>")) << text.toStdString();
    EXPECT_TRUE(text.contains("Forwarded note.eml"));
    const QByteArray pff = pffText();
    EXPECT_TRUE(pff.contains("Subject:\t\t\t\tGr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln")) << pff.left(3000).toStdString();
}

// Raw 8-bit header text names no charset: each header is read as UTF-8 when it
// is valid UTF-8, else as Windows-1252, whose typographic characters are letters
// and not control characters, and a header of both kinds run by run, its UTF-8
// letters as UTF-8 and its other bytes as Windows-1252; the names, the subject
// and the stored headers alike. An encoded word keeps its own charset beside the
// 8-bit text.
TEST_F(OutlookMail, ImportsRawEightBitHeadersAsUtf8OrElseWindows1252)
{
    const struct {
        const char *what;
        QByteArray header;
        QString name, subject, storedFrom;
        QString to = {};
    } cases[] = {
        {"UTF-8", QByteArray("From: J\xC3\xBCrgen <j@x.de>\r\nSubject: Gr\xC3\xBC\xC3\x9F" "e\r\n\r\n"), QStringLiteral("Jürgen"),
         QStringLiteral("Grüße"), QStringLiteral("From: Jürgen <j@x.de>")},
        {"one byte per character", QByteArray("From: J\xFCrgen <j@x.de>\r\nSubject: Gr\xFC\xDF" "e\r\n\r\n"),
         QStringLiteral("Jürgen"), QStringLiteral("Grüße"), QStringLiteral("From: Jürgen <j@x.de>")},
        {"Windows-1252",
         QByteArray("From: \"J\xFCrgen \x93Jay\x94 M\xFCller\" <j@x.de>\r\nSubject: Preis 100 \x80 =?utf-8?Q?f=C3=BCr?=\r\n\r\n"),
         QStringLiteral("Jürgen “Jay” Müller"), QStringLiteral("Preis 100 € für"),
         QStringLiteral("From: \"Jürgen “Jay” Müller\" <j@x.de>")},
        {"each header on its own",
         QByteArray("From: J\xC3\xBCrgen \xE2\x80\x9CJay\xE2\x80\x9D <j@x.de>\r\nSubject: \x84Gr\xFC\xDF" "e\x93\r\n\r\n"),
         QStringLiteral("Jürgen “Jay”"), QStringLiteral("„Grüße“"), QStringLiteral("From: Jürgen “Jay” <j@x.de>")},
        {"names of both kinds in one header",
         QByteArray("From: J\xC3\xBCrgen M\xFCller <j@x.de>\r\nTo: Gr\xC3\xBC\xC3\x9F" "e <g@x.de>, Caf\xE9 Owner <c@x.de>\r\n"
                    "Subject: Gr\xC3\xBC\xDF" "e Caf\xC3\xA9\r\n\r\n"),
         QStringLiteral("Jürgen Müller"), QStringLiteral("Grüße Café"), QStringLiteral("From: Jürgen Müller <j@x.de>"),
         QStringLiteral("Grüße; Café Owner")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DispatchRef item = newItem();
        item.invokeMethod(dispid::item::Import, {write(QStringLiteral("header.eml"), c.header), 1024});
        EXPECT_EQ(item.getProperty(dispid::item::SenderName).toString(), c.name);
        EXPECT_EQ(item.getProperty(dispid::item::Subject).toString(), c.subject);
        EXPECT_EQ(item.getProperty(dispid::item::To).toString(), c.to);
        const QString stored = item.getProperty(dispid::item::Fields, {0x007D001F}).toString();
        EXPECT_TRUE(stored.contains(c.storedFrom)) << stored.toStdString();
    }
}

// The names of the parts within a message and of an attached message name no
// charset either: they are read as the message's own headers are, never with
// control characters where Windows-1252 has its quotes. The attached message
// keeps its bytes as they came.
TEST_F(OutlookMail, EightBitNamesOfNestedPartsAndAttachedMessagesAreReadAsTheHeadersAre)
{
    const QByteArray inner = "From: a@x.de\r\nSubject: Inner \x93q\x94 Caf\xe9\r\n\r\nInner body\r\n";
    DispatchRef item = newItem();
    item.invokeMethod(dispid::item::Import,
                      {write(QStringLiteral("nested.eml"),
                             "From: a@x.de\r\nSubject: Names\r\nMIME-Version: 1.0\r\n"
                             "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                             "--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nSee the files.\r\n"
                             "--b\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; filename=\"\x93q\x94.txt\"\r\n\r\n"
                             "quoted\r\n"
                             "--b\r\nContent-Type: application/octet-stream; name=\"Gr\xc3\xbc\xc3\x9f" "e \x93x\x94.pdf\"\r\n\r\n"
                             "mixed\r\n"
                             "--b\r\nContent-Type: message/rfc822\r\n\r\n"
                             + inner + "--b--\r\n"),
                       1024});
    const DispatchRef attachments = item.getProperty(dispid::item::Attachments).toDispatch();
    ASSERT_EQ(attachments.getProperty(dispid::attachments::Count).toInt32(), 3);
    const auto attachment = [&](int i) { return attachments.getProperty(dispid::attachments::Item, {i}).toDispatch(); };
    EXPECT_EQ(attachment(1).getProperty(dispid::attachment::FileName).toString(), QStringLiteral("“q”.txt"));
    EXPECT_EQ(attachment(2).getProperty(dispid::attachment::FileName).toString(), QStringLiteral("Grüße “x”.pdf"));
    EXPECT_EQ(attachment(3).getProperty(dispid::attachment::FileName).toString(), QStringLiteral("Inner “q” Café.eml"));
    item.setProperty(dispid::item::MessageClass, QStringLiteral("IPM.Note"));
    item.invokeMethod(dispid::item::Save);
    const pst::StoredMessage m = onlyMessage();
    ASSERT_EQ(m.attachments().size(), 3u);
    const pst::Bytes bytes = m.attachments()[2].data();
    EXPECT_TRUE(QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())).contains("Subject: Inner \x93q\x94 Caf\xe9"));
}

// The content headers of a message of one part belong to its head: an 8-bit
// file name there is read by the same rule as the other headers.
TEST_F(OutlookMail, AnEightBitFileNameInTheHeadOfAOnePartMessageIsReadAsWindows1252)
{
    DispatchRef item = newItem();
    item.invokeMethod(dispid::item::Import,
                      {write(QStringLiteral("one-part.eml"),
                             QByteArray("From: a@x.de\r\nSubject: File\r\nMIME-Version: 1.0\r\n"
                                        "Content-Type: application/octet-stream\r\n"
                                        "Content-Disposition: attachment; filename=\"Caf\xe9 \x93" "1\x94.txt\"\r\n\r\nbytes\r\n")),
                       1024});
    const DispatchRef attachments = item.getProperty(dispid::item::Attachments).toDispatch();
    ASSERT_EQ(attachments.getProperty(dispid::attachments::Count).toInt32(), 1);
    EXPECT_EQ(attachments.getProperty(dispid::attachments::Item, {1}).toDispatch().getProperty(dispid::attachment::FileName).toString(),
              QStringLiteral("Café “1”.txt"));
    EXPECT_TRUE(item.getProperty(dispid::item::Fields, {0x007D001F}).toString().contains(QStringLiteral("filename=\"Café “1”.txt\"")));
}

// A value of megabytes (a subject, a name of a planted record) takes the save
// thousands of blocks: it asks the stop before each, and a stop among them
// writes nothing of the item.
TEST_F(OutlookMail, ASaveOfALargeValueAsksTheStopBetweenItsBlocks)
{
    const QString large(4 << 20, u's'); // 8 MiB as UTF-16
    const auto messages = [&] {
        m_store.invokeMethod(dispid::store::Flush);
        const pst::Store reader = pst::Store::open(m_path.toStdString(), false);
        return reader.ipmSubtree().findChild(u"Inbox")->messageIds().size();
    };
    // Each value of 8 MiB comes twice: the subject as the conversation topic
    // too, the sender's name as whom the item was sent for.
    const struct {
        const char *name;
        outlook::DispId property;
    } cases[] = {{"a subject", dispid::item::Subject}, {"a sender's name", dispid::item::SenderName}};
    size_t saved = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DispatchRef whole = newItem();
        whole.setProperty(c.property, large);
        const int asks = AsksOfAWholeSave(whole);
        ASSERT_EQ(messages(), ++saved);
        // Two values of 8 MiB in blocks of 8 KiB.
        EXPECT_GE(asks, 2 * 1000);
        for (const int allowed : {asks / 4, asks / 2, asks - 10}) {
            SCOPED_TRACE(allowed);
            DispatchRef item = newItem();
            item.setProperty(c.property, large);
            EXPECT_EQ(SaveStoppedAfter(item, allowed).code, scode::Aborted);
            EXPECT_EQ(messages(), saved);
        }
    }
}

// GMime's reading of some address lines takes time that grows with the square
// of their length ("a," again and again: 32 KiB take it about a second, 1 MiB
// minutes) and cannot be asked to stop. A stop that comes while it reads frees
// the caller at once with "The program is ending." and leaves the item as it
// was; the reading, left alone, ends on its own.
TEST_F(OutlookMail, AStopDuringTheImportFreesTheCallerAndLeavesTheItemAsItWas)
{
    const QString path = write(QStringLiteral("header.eml"), "To: " + QByteArray("a,").repeated(16384) + "\r\n\r\n");
    DispatchRef item = newItem();
    item.setProperty(dispid::item::Subject, QStringLiteral("Before"));
    // The call itself asks first; the stop comes at the next ask, while GMime reads
    // (the wait asks every few milliseconds).
    int asks = 0;
    setCallStop([&asks] { return ++asks > 1; });
    int32_t code = 0;
    QString message;
    {
        const auto noStop = qScopeGuard([] { setCallStop({}); });
        try {
            item.invokeMethod(dispid::item::Import, {path, 1024});
        } catch (const OutlookError &e) {
            code = e.code();
            message = e.message();
        }
    }
    EXPECT_EQ(code, scode::Aborted);
    EXPECT_EQ(message, QStringLiteral("The program is ending."));
    EXPECT_EQ(item.getProperty(dispid::item::Subject).toString(), QStringLiteral("Before"));
    EXPECT_EQ(item.getProperty(dispid::item::Recipients).toDispatch().getProperty(dispid::recipients::Count).toInt32(), 0);
    // The test ends only once the left reading has.
    EXPECT_FALSE(workLeftRunning(ferrytest::kHangLimit));
}

TEST_F(OutlookMail, ASymbolicLinkInPlaceOfTheMessageFileIsNotFollowed)
{
    const QString elsewhere = write(QStringLiteral("elsewhere.eml"), QByteArray("Subject: Not this one\r\n\r\nsecret\r\n"));
    const QString link = m_dir + QStringLiteral("/EmlFile.Eml");
    ASSERT_TRUE(QFile::link(elsewhere, link));
    DispatchRef item = newItem();
    item.setProperty(dispid::item::Subject, QStringLiteral("Before"));
    try {
        item.invokeMethod(dispid::item::Import, {link, 1024});
        ADD_FAILURE() << "the link was imported";
    } catch (const DispatchException &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("symbolic link"))) << error.what();
    }
    EXPECT_EQ(item.getProperty(dispid::item::Subject).toString(), QStringLiteral("Before"));
    EXPECT_EQ(item.getProperty(dispid::item::Body).toString(), QString());
}

TEST_F(OutlookMail, KeepsBodiesRecipientsAndAttachmentPositions)
{
    DispatchRef item = newItem();
    item.setProperty(dispid::item::Subject, QStringLiteral("Formatted"));
    item.setProperty(dispid::item::RTFBody, QStringLiteral("{\\rtf1\\ansi Hello {\\b bold} world}"));
    item.setProperty(dispid::item::HTMLBody, QStringLiteral("<p>Hello <b>bold</b> world</p>"));
    item.setProperty(dispid::item::Body, QStringLiteral("Hello bold world"));
    // The engine clears the lists, then adds one SMTP recipient per entry.
    for (DispId id : {dispid::item::To, dispid::item::CC, dispid::item::BCC})
        item.setProperty(id, QString());
    DispatchRef recipients = item.getProperty(dispid::item::Recipients).toDispatch();
    recipients.invokeMethod(dispid::recipients::Add, {QStringLiteral("Ann"), QStringLiteral("ann@acme.example"), QStringLiteral("SMTP"), 1});
    recipients.invokeMethod(dispid::recipients::Add, {QStringLiteral("Bob"), QStringLiteral("bob@acme.example"), QStringLiteral("SMTP"), 2});
    EXPECT_EQ(item.getProperty(dispid::item::CC).toString(), QStringLiteral("Bob"));
    DispatchRef attachments = item.getProperty(dispid::item::Attachments).toDispatch();
    const QString a = write(QStringLiteral("a.txt"), "first");
    const QString b = write(QStringLiteral("b b.bin"), QByteArray(70000, 'x'));
    attachments.invokeMethod(dispid::attachments::Add, {a, 1, 4097, QStringLiteral("a.txt")});
    DispatchRef second = attachments.invokeMethod(dispid::attachments::Add, {b, 1, 4098, QStringLiteral("b b.bin")}).toDispatch();
    second.invokeMethod(dispid::attachment::Save);
    EXPECT_EQ(attachments.getProperty(dispid::attachments::Count).toInt32(), 2);
    item.setProperty(dispid::item::FlagStatus, 2);
    item.setProperty(dispid::item::FlagIcon, 6);
    item.setProperty(dispid::item::FlagRequest, QStringLiteral("Follow Up"));
    item.setProperty(dispid::item::FlagDueBy, Variant::fromDateTime(QDateTime(QDate(2019, 3, 20), QTime(10, 0))));
    item.setProperty(dispid::item::UnRead, true);
    item.setProperty(dispid::item::MessageClass, QStringLiteral("IPM.Note"));
    item.invokeMethod(dispid::item::Save);

    const pst::StoredMessage m = onlyMessage();
    EXPECT_EQ(m.rtf(), "{\\rtf1\\ansi Hello {\\b bold} world}");
    EXPECT_EQ(m.getString(pst::tag::DisplayTo), u"Ann");
    EXPECT_EQ(m.getString(pst::tag::DisplayCc), u"Bob");
    EXPECT_EQ(m.flags() & (pst::kMsgFlagRead | pst::kMsgFlagUnsent), 0);
    ASSERT_EQ(m.attachments().size(), 2u);
    EXPECT_EQ(m.attachments()[0].props.at(pst::tagId(pst::tag::RenderingPosition)).asInt32(), 4097);
    EXPECT_EQ(m.attachments()[1].props.at(pst::tagId(pst::tag::RenderingPosition)).asInt32(), 4098);
    EXPECT_EQ(m.attachments()[1].data().size(), 70000u);
    EXPECT_EQ(m.get(0x10900003)->asInt32(), 2);

    if (!haveTool(QStringLiteral("readpst")))
        GTEST_SKIP() << "readpst is not installed";
    const QByteArray text = readpstText();
    EXPECT_TRUE(text.contains("<p>Hello <b>bold</b> world</p>")) << text.left(3000).toStdString();
    EXPECT_TRUE(text.contains("filename=\"b b.bin\""));
}

// An item of many recipients takes a while to save, so the save looks at the
// stop of the calls (a termination signal of the engine) all the way through,
// at least once a recipient: wherever in the save the stop comes, the save gives
// up with "The program is ending." and the file holds nothing of the item; one
// that comes after the save's end leaves the item whole. The file takes the
// next item as ever.
TEST_F(OutlookMail, ASaveStoppedAnywhereWritesNothingOfTheItem)
{
    constexpr int kRecipients = 2000;
    const auto fill = [&](const QString &subject) {
        DispatchRef item = newItem();
        item.setProperty(dispid::item::Subject, subject);
        DispatchRef recipients = item.getProperty(dispid::item::Recipients).toDispatch();
        for (int i = 0; i < kRecipients; ++i)
            recipients.invokeMethod(dispid::recipients::Add,
                                    {QStringLiteral("R%1").arg(i), QStringLiteral("r%1@acme.example").arg(i), QStringLiteral("SMTP"), 1});
        return item;
    };
    const auto messages = [&] {
        m_store.invokeMethod(dispid::store::Flush);
        const pst::Store reader = pst::Store::open(m_path.toStdString(), false);
        return reader.ipmSubtree().findChild(u"Inbox")->messageIds().size();
    };
    // How often a whole save asks.
    DispatchRef counted = fill(QStringLiteral("Counted"));
    const int asks = AsksOfAWholeSave(counted);
    ASSERT_EQ(messages(), 1u);
    EXPECT_GE(asks, kRecipients);
    for (const int allowed : {1, 2, asks / 4, asks / 2, asks * 3 / 4, asks - 1}) {
        SCOPED_TRACE(allowed);
        DispatchRef item = fill(QStringLiteral("Stopped"));
        const StoppedSave stopped = SaveStoppedAfter(item, allowed);
        EXPECT_EQ(stopped.code, scode::Aborted);
        EXPECT_EQ(stopped.message, QStringLiteral("The program is ending."));
        EXPECT_EQ(stopped.asked, allowed + 1);
        EXPECT_EQ(messages(), 1u);
    }
    // A stop that would come after the last ask stops nothing.
    DispatchRef last = fill(QStringLiteral("Whole"));
    EXPECT_EQ(SaveStoppedAfter(last, asks).code, 0);
    ASSERT_EQ(messages(), 2u);
    const pst::Store reader = pst::Store::open(m_path.toStdString(), false);
    const pst::Folder inbox = *reader.ipmSubtree().findChild(u"Inbox");
    const pst::StoredMessage whole = inbox.message(inbox.messageIds().back());
    EXPECT_EQ(whole.subject(), u"Whole");
    EXPECT_EQ(whole.recipients().size(), size_t(kRecipients));
}
