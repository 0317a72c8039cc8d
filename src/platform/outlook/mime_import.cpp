// Import of an RFC 822 message file into an item (Import, format 1024), parsed
// with GMime: headers, subject, sender, recipients, date, plain and HTML bodies
// in any character set, attachments and inline parts with their content IDs;
// a nested message becomes an attached .eml file.

#include "platform/folders/file_descriptor.h"
#include "platform/folders/work_file.h"
#include "platform/mime/gmime_objects.h"
#include "platform/mime/header_text.h"
#include "platform/outlook/dispids.h"
#include "platform/outlook/item.h"
#include "platform/outlook/mime_parts.h"
#include "platform/outlook/stoppable_work.h"
#include "platform/pst/tags.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include <memory>

namespace outlook {
namespace {

constexpr int32_t kRfc822 = 1024;
constexpr pst::PropTag kTransportHeaders = 0x007D001F;
constexpr pst::PropTag kInternetMessageId = 0x1035001F;
constexpr gint64 kFirstFileTimeUnix = -11644473600LL; // 1 January 1601
namespace tag = pst::tag;

QString utf8(const char *s) { return s ? QString::fromUtf8(s) : QString(); }

struct Gfree {
    char *p;
    ~Gfree() { g_free(p); }
};

void addAddresses(std::vector<ItemRecipient> &out, InternetAddressList *list, int32_t type)
{
    if (!list)
        return;
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress *a = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(a)) {
            addAddresses(out, internet_address_group_get_members(INTERNET_ADDRESS_GROUP(a)), type);
            continue;
        }
        ItemRecipient r;
        r.address = utf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)));
        r.name = utf8(internet_address_get_name(a));
        if (r.name.isEmpty())
            r.name = r.address;
        r.type = type;
        out.push_back(r);
    }
}

// The first mailbox of a list, or none.
std::optional<ItemRecipient> firstMailbox(InternetAddressList *list)
{
    std::vector<ItemRecipient> all;
    addAddresses(all, list, 1);
    return all.empty() ? std::nullopt : std::optional<ItemRecipient>(all.front());
}

// The item's data as the message gives it, and its parts whose content cannot
// be read, which the item goes without.
struct ImportedMessage {
    ItemData data;
    QStringList unreadable;
};

// Reads the message of the open file (its first `size` bytes) over the item's data.
ImportedMessage readMessage(ferry::FileDescriptor fd, gint64 size, const QString &path, ItemData fresh)
{
    const gmime::Object<GMimeStream> whole(g_mime_stream_fs_new(fd.release()));
    const gmime::Object<GMimeStream> stream(g_mime_stream_substream(whole.get(), 0, size));
    const gmime::Object<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    // 8-bit header text of the parts that is not UTF-8 is read as Latin-1, one
    // byte per character.
    const std::unique_ptr<GMimeParserOptions, void (*)(GMimeParserOptions *)> options(g_mime_parser_options_new(),
                                                                                       g_mime_parser_options_free);
    const char *fallback[] = {"UTF-8", "ISO-8859-1", nullptr};
    g_mime_parser_options_set_fallback_charsets(options.get(), fallback);
    const gmime::Object<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), options.get()));
    if (!message)
        throw DispatchException(scode::CorruptData, QStringLiteral("\"%1\" is not an RFC 822 message").arg(path));
    // The message's own header text as its body texts are read: UTF-8 when it is
    // valid UTF-8, else Windows-1252. Every header is valid UTF-8 from here on.
    gmime::ReadEightBitHeaders(GMIME_OBJECT(message.get()));

    fresh.recipients.clear();
    fresh.attachments.clear();
    for (pst::PropTag t : {tag::Subject, tag::Body, tag::Html, tag::RtfCompressed, tag::SenderName, tag::SenderEmailAddress,
                           tag::SentRepresentingName, tag::SentRepresentingEmailAddress, tag::ClientSubmitTime,
                           tag::MessageDeliveryTime, kTransportHeaders, kInternetMessageId})
        fresh.remove(t);
    fresh.set(tag::Subject, pst::PropValue::string(utf8(g_mime_message_get_subject(message.get())).toStdU16String()));
    if (const auto from = firstMailbox(g_mime_message_get_from(message.get()))) {
        fresh.set(tag::SentRepresentingName, pst::PropValue::string(from->name.toStdU16String()));
        fresh.set(tag::SentRepresentingEmailAddress, pst::PropValue::string(from->address.toStdU16String()));
    }
    std::optional<ItemRecipient> sender = firstMailbox(g_mime_message_get_sender(message.get()));
    if (!sender)
        sender = firstMailbox(g_mime_message_get_from(message.get()));
    if (sender) {
        fresh.set(tag::SenderName, pst::PropValue::string(sender->name.toStdU16String()));
        fresh.set(tag::SenderEmailAddress, pst::PropValue::string(sender->address.toStdU16String()));
    }
    addAddresses(fresh.recipients, g_mime_message_get_to(message.get()), 1);
    addAddresses(fresh.recipients, g_mime_message_get_cc(message.get()), 2);
    addAddresses(fresh.recipients, g_mime_message_get_bcc(message.get()), 3);
    // A date before 1601, where the times of a store begin, is not kept: the
    // caller's own date for the item stands.
    GDateTime *date = g_mime_message_get_date(message.get());
    if (date && g_date_time_to_unix(date) >= kFirstFileTimeUnix) {
        const pst::FileTime t = pst::FileTime::fromUnix(g_date_time_to_unix(date));
        fresh.set(tag::ClientSubmitTime, pst::PropValue::time(t));
        fresh.set(tag::MessageDeliveryTime, pst::PropValue::time(t));
    }
    Gfree headers{g_mime_object_get_headers(GMIME_OBJECT(message.get()), nullptr)};
    fresh.set(kTransportHeaders, pst::PropValue::string(utf8(headers.p).toStdU16String()));
    if (const char *id = g_mime_message_get_message_id(message.get()))
        fresh.set(kInternetMessageId, pst::PropValue::string((QLatin1Char('<') + utf8(id) + QLatin1Char('>')).toStdU16String()));
    const LeftOutParts leftOut = takeMessageParts(message.get(), fresh);
    if (!leftOut.unwritten.isEmpty())
        throw DispatchException(scode::CorruptData, QStringLiteral("The attached message \"%1\" of \"%2\" cannot be written out")
                                                        .arg(leftOut.unwritten.join(QStringLiteral("\", \"")), path));
    return {std::move(fresh), leftOut.unreadable};
}

// The parts whose content cannot be read, which the item goes without.
QStringList importFile(ItemObject &item, const QString &path)
{
    gmime::Initialise();
    // The file is opened as a work file: a link, a FIFO, a device or a file
    // beyond the limit put in its place must not import a file from elsewhere
    // nor hang or exhaust the program. It is read up to the size it had then.
    QFile file;
    ferry::WorkFileError error;
    if (!ferry::openWorkFile(file, path, ferry::WorkFileMode::Read, &error))
        throw DispatchException(scode::NotFound, QStringLiteral("The message file cannot be read: %1").arg(error.reason));
    ferry::FileDescriptor fd(::dup(file.handle()));
    if (!fd.isValid())
        throw DispatchException(scode::NotFound,
                                QStringLiteral("The message file \"%1\" cannot be read: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    ItemData &d = item.edit();
    // GMime cannot be asked to stop, and its reading of some address lists
    // takes minutes: it reads on a thread of its own, with its own descriptor
    // and a copy of the item's data, which a program asked to end leaves.
    ImportedMessage imported = runUnlessStopped<ImportedMessage>(
        [fd = std::make_shared<ferry::FileDescriptor>(std::move(fd)), size = gint64(file.size()), path, data = d]() mutable {
            return readMessage(std::move(*fd), size, path, std::move(data));
        });
    d = std::move(imported.data);
    return imported.unreadable;
}

} // namespace

void addImportMember(MemberTable<ItemObject> &t)
{
    t.method(dispid::item::Import, QStringLiteral("Import"), 1, 2, [](ItemObject &self, const Args &a) {
        const QString path = a.string(0);
        const int32_t format = a.has(1) ? a.int32(1) : kRfc822;
        if (format != kRfc822)
            throw DispatchException(scode::NoSupport,
                                    QStringLiteral("Only RFC 822 message files (format 1024) can be imported, not format %1").arg(format));
        return Variant(importFile(self, path).join(u'\n'));
    });
}

} // namespace outlook
