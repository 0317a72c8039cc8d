/*
 * Builds a multipart message whose plain-text body and one attachment take their content from a
 * stream whose reads fail, next to an HTML part and a readable attachment, and passes it to
 * takeMessageParts. The test checks that the two unreadable parts are named in order, with nothing
 * listed as unwritten, and that the item keeps only the HTML body and the good attachment. Each
 * helper returns a part holding one reference, which Add hands to the multipart.
 */
#include "platform/mime/gmime_objects.h"
#include "platform/outlook/mime_parts.h"
#include "platform/pst/tags.h"
#include "test_env.h"

#include <QDir>

#include <gtest/gtest.h>

#include <fcntl.h>

using namespace outlook;

namespace {

// Content that cannot be read: a stream on a folder, whose every read fails.
gmime::Object<GMimeDataWrapper> UnreadableContent()
{
    const QByteArray folder = QFile::encodeName(ferrytest::sandboxFolder());
    // A folder opens read-only, but every read on it fails, so each part using this wrapper cannot
    // be read.
    const gmime::Object<GMimeStream> stream(g_mime_stream_fs_new(::open(folder.constData(), O_RDONLY)));
    return gmime::Object<GMimeDataWrapper>(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
}

void Add(GMimeMultipart *multipart, GMimeObject *part)
{
    g_mime_multipart_add(multipart, part);
    // The multipart holds its own reference to the part, so dropping this one leaves the multipart
    // as the part's only owner.
    g_object_unref(part);
}

GMimeObject *Text(const char *subtype, const char *text)
{
    GMimeTextPart *part = g_mime_text_part_new_with_subtype(subtype);
    g_mime_text_part_set_text(part, text);
    return GMIME_OBJECT(part);
}

GMimeObject *Attachment(const char *name, GMimeDataWrapper *content)
{
    GMimePart *part = g_mime_part_new_with_type("application", "octet-stream");
    g_mime_object_set_disposition(GMIME_OBJECT(part), "attachment");
    g_mime_part_set_filename(part, name);
    g_mime_part_set_content(part, content);
    return GMIME_OBJECT(part);
}

} // namespace

// A part whose content cannot be read (the message file failing under the
// import) is left out and named; the item takes every other part.
TEST(MimeParts, APartWhoseContentCannotBeReadIsLeftOutAndNamed)
{
    gmime::Initialise();
    const gmime::Object<GMimeDataWrapper> unreadable = UnreadableContent();
    // The buffer is the four bytes of "kept", the data the good attachment must carry.
    const gmime::Object<GMimeStream> good(g_mime_stream_mem_new_with_buffer("kept", 4));
    const gmime::Object<GMimeDataWrapper> goodContent(g_mime_data_wrapper_new_with_stream(good.get(), GMIME_CONTENT_ENCODING_DEFAULT));

    const gmime::Object<GMimeMessage> message(g_mime_message_new(TRUE));
    GMimeMultipart *mixed = g_mime_multipart_new_with_subtype("mixed");
    GMimeTextPart *plain = g_mime_text_part_new_with_subtype("plain");
    g_mime_part_set_content(GMIME_PART(plain), unreadable.get());
    Add(mixed, GMIME_OBJECT(plain));
    Add(mixed, Text("html", "<p>html body</p>"));
    // The newline in this name is expected back as an underscore in the list of left-out parts.
    Add(mixed, Attachment("bad\nname.pdf", unreadable.get()));
    Add(mixed, Attachment("good.txt", goodContent.get()));
    g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(mixed));
    // The message now holds the multipart, so this reference is dropped.
    g_object_unref(mixed);

    ItemData item;
    const LeftOutParts leftOut = takeMessageParts(message.get(), item);
    EXPECT_EQ(leftOut.unreadable, (QStringList{QStringLiteral("the plain-text body"),
                                               QStringLiteral("the attachment \"bad_name.pdf\"")}));
    EXPECT_TRUE(leftOut.unwritten.isEmpty());
    // The plain part was left out, so no plain-text body is set.
    EXPECT_FALSE(item.get(pst::tag::Body));
    ASSERT_TRUE(item.get(pst::tag::Html));
    ASSERT_EQ(item.attachments.size(), 1u);
    EXPECT_EQ(item.attachments[0].fileName, QStringLiteral("good.txt"));
    EXPECT_EQ(item.attachments[0].data, QByteArray("kept"));
}
