#pragma once

// The messages the crash writer saves, and what each must read back as.
#include "platform/pst/ndb/format.h"
#include "platform/pst/store.h"

#include <map>
#include <string>

namespace crashtest {

// Which bytes a message of a number holds: each writer that saves it again
// after a crash saves it with other bytes of the same sizes (variant 1, 2),
// so that bytes a lost commit left behind can be told from those saved since.
using Variants = std::map<int, int>;

inline std::u16string subjectOf(int n) { return u"Crash " + pst::fromUtf8(std::to_string(n)); }

// Three folders, and a new one every 40 messages.
inline std::u16string folderOf(int n) { return u"Folder " + pst::fromUtf8(std::to_string(n % 3 + n / 40 * 3)); }

// Bodies from a few bytes to 20 KB (held in the property context, in a
// subnode, in a data tree of several blocks).
inline std::u16string bodyOf(int n, int variant = 0)
{
    return std::u16string(size_t(n % 5) * 2500 + 10, char16_t(u'a' + (n + variant * 13) % 26));
}

// Every fourth message has an attachment of up to 18 KB. One of more than a
// block begins with zeros up to the last 16 bytes of its first data block
// (kZeroRun), so that a 4 KiB page of the file in that block holds only zeros
// wherever it lies (a page a power failure can leave a hole, as a copy can).
inline size_t attachmentSize(int n) { return n % 4 == 0 ? size_t(n % 3) * 9000 + 1 : 0; }
constexpr size_t kZeroRun = pst::kMaxBlockData - 16;

inline pst::Bytes attachmentOf(int n, int variant = 0)
{
    pst::Bytes b(attachmentSize(n));
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = i >= kZeroRun || b.size() <= pst::kMaxBlockData ? uint8_t(i * 7 + size_t(n) + size_t(variant) * 101) : 0;
    return b;
}

inline pst::Message mail(pst::Folder& folder, int n, int variant = 0)
{
    pst::Message m = folder.createMessage(u"IPM.Note");
    m.setSubject(subjectOf(n));
    m.setBody(bodyOf(n, variant));
    m.addRecipient(pst::Recipient::make(u"Ann", u"ann@example.com"));
    if (attachmentSize(n) > 0)
        m.addAttachment(pst::Attachment::make(u"a.bin", attachmentOf(n, variant)));
    return m;
}

} // namespace crashtest
