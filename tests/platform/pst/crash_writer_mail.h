#pragma once

// The messages the crash writer saves, and what each must read back as.
#include "platform/pst/store.h"

#include <string>

namespace crashtest {

inline std::u16string subjectOf(int n) { return u"Crash " + pst::fromUtf8(std::to_string(n)); }

// Three folders, and a new one every 40 messages.
inline std::u16string folderOf(int n) { return u"Folder " + pst::fromUtf8(std::to_string(n % 3 + n / 40 * 3)); }

// Bodies from a few bytes to 20 KB (held in the property context, in a
// subnode, in a data tree of several blocks). otherBytes: a message of the
// same subject and sizes whose bytes differ.
inline std::u16string bodyOf(int n, bool otherBytes = false)
{
    return std::u16string(size_t(n % 5) * 2500 + 10, char16_t(u'a' + (n + (otherBytes ? 13 : 0)) % 26));
}

// Every fourth message has an attachment of up to 18 KB.
inline size_t attachmentSize(int n) { return n % 4 == 0 ? size_t(n % 3) * 9000 + 1 : 0; }

inline pst::Bytes attachmentOf(int n, bool otherBytes = false)
{
    pst::Bytes b(attachmentSize(n));
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = uint8_t(i * 7 + size_t(n) + (otherBytes ? 101 : 0));
    return b;
}

inline pst::Message mail(pst::Folder& folder, int n, bool otherBytes = false)
{
    pst::Message m = folder.createMessage(u"IPM.Note");
    m.setSubject(subjectOf(n));
    m.setBody(bodyOf(n, otherBytes));
    m.addRecipient(pst::Recipient::make(u"Ann", u"ann@example.com"));
    if (attachmentSize(n) > 0)
        m.addAttachment(pst::Attachment::make(u"a.bin", attachmentOf(n, otherBytes)));
    return m;
}

} // namespace crashtest
