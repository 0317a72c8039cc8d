/*
 * Walks every part of a parsed message with g_mime_message_foreach and hands each one to takePart.
 * One Walk goes along with every part and carries the item being filled, which bodies are already
 * taken and what was left out. Multiparts add nothing themselves. Attached messages, the first
 * unnamed plain and HTML bodies, and the other leaf parts each take their own path into the item.
 */
#include "platform/outlook/mime_parts.h"

#include "platform/mime/part_file.h"
#include "platform/mime/text_part.h"
#include "platform/pst/tags.h"

namespace outlook {
namespace {

constexpr pst::PropTag kInternetCodepage = 0x3FDE0003;
namespace tag = pst::tag;

QString utf8(const char *s) { return s ? QString::fromUtf8(s) : QString(); }

struct Gfree {
    char *p;
    ~Gfree() { g_free(p); }
};

// A name on one line of the import's answer.
QString oneLine(QString name)
{
    // Characters below 0x20 and from 0x7F to 0x9F become '_', so a name that holds a newline still
    // fits on one line of the answer.
    for (QChar &c : name)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            c = u'_';
    return name;
}

struct Walk {
    ItemData *data = nullptr;
    bool haveText = false;
    bool haveHtml = false;
    LeftOutParts leftOut;
};

void takePart(GMimeObject *parent, GMimeObject *part, gpointer userData)
{
    Q_UNUSED(parent);
    Walk &walk = *static_cast<Walk *>(userData);
    ItemData &d = *walk.data;
    // The foreach visits the children of a multipart on their own, so the container itself is
    // skipped.
    if (GMIME_IS_MULTIPART(part))
        return;
    const QString disposition = utf8(g_mime_object_get_disposition(part));
    const bool attachment = disposition.compare(QLatin1String("attachment"), Qt::CaseInsensitive) == 0;
    if (GMIME_IS_MESSAGE_PART(part)) {
        GMimeMessagePart *messagePart = GMIME_MESSAGE_PART(part);
        std::optional<gmime::PartFile> file = gmime::AttachedMessageFile(messagePart);
        // When GMime cannot write the nested message out, its subject is recorded, and the import
        // then refuses the message; without a nested message nothing is recorded.
        if (!file) {
            if (GMimeMessage *nested = g_mime_message_part_get_message(messagePart))
                walk.leftOut.unwritten << utf8(g_mime_message_get_subject(nested));
            return;
        }
        ItemAttachment a;
        a.fileName = file->name;
        a.displayName = a.fileName;
        a.mimeType = QStringLiteral("message/rfc822");
        a.data = std::move(file->bytes);
        d.attachments.push_back(a);
        return;
    }
    if (!GMIME_IS_PART(part))
        return;
    GMimeContentType *type = g_mime_object_get_content_type(part);
    const QString filename = utf8(g_mime_part_get_filename(GMIME_PART(part)));
    if (!attachment && filename.isEmpty() && GMIME_IS_TEXT_PART(part)) {
        const bool plain = g_mime_content_type_is_type(type, "text", "plain");
        const bool html = g_mime_content_type_is_type(type, "text", "html");
        // The flag is set before the part is read. An unreadable first body is therefore reported
        // and not replaced: later parts of the same type fall through and become attachments.
        if ((plain && !walk.haveText) || (html && !walk.haveHtml)) {
            (plain ? walk.haveText : walk.haveHtml) = true;
            const std::optional<gmime::PartText> text = gmime::ReadTextPart(GMIME_TEXT_PART(part));
            if (!text) {
                walk.leftOut.unreadable << (plain ? QStringLiteral("the plain-text body") : QStringLiteral("the HTML body"));
                return;
            }
            const QString body = QString::fromUtf8(text->utf8);
            if (plain) {
                d.set(tag::Body, pst::PropValue::string(body.toStdU16String()));
            } else {
                // The text goes through QString and back, so the stored HTML is UTF-8 whatever the
                // part's charset. Hence code page 65001, UTF-8, is stored beside it.
                const QByteArray bytes = body.toUtf8();
                d.set(tag::Html, pst::PropValue::binary(pst::Bytes(bytes.begin(), bytes.end())));
                d.set(kInternetCodepage, pst::PropValue::int32(65001));
            }
            return;
        }
    }
    std::optional<gmime::PartFile> file = gmime::LeafPartFile(part);
    if (!file) {
        walk.leftOut.unreadable << QStringLiteral("the attachment \"%1\"").arg(oneLine(gmime::PartFileName(part)));
        return;
    }
    ItemAttachment a;
    // The MIME type string is allocated by GMime; Gfree releases it when the function returns.
    Gfree mime{g_mime_content_type_get_mime_type(type)};
    a.mimeType = utf8(mime.p);
    a.contentId = utf8(g_mime_object_get_content_id(part));
    a.fileName = file->name;
    a.displayName = a.fileName;
    a.data = std::move(file->bytes);
    // An inline part is one that is referenced by content ID and not disposed as an attachment.
    a.hidden = !attachment && !a.contentId.isEmpty();
    d.attachments.push_back(a);
}

} // namespace

LeftOutParts takeMessageParts(GMimeMessage *message, ItemData &item)
{
    Walk walk;
    walk.data = &item;
    g_mime_message_foreach(message, takePart, &walk);
    return std::move(walk.leftOut);
}

} // namespace outlook
