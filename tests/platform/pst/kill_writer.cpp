// Writes messages into a PST until it is killed, printing the number of each
// message once its save (commit) has returned. Used by the kill test.
#include "platform/pst/store.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const std::string path = argv[1];
    const bool create = std::string(argv[2]) == "create";
    int n = std::atoi(argv[3]);
    try {
        // The default (group) policy: commits between flushes must survive a kill too.
        pst::Store store = create ? pst::Store::create(path) : pst::Store::open(path);
        pst::Folder top = store.ipmSubtree();
        for (;; ++n) {
            pst::Folder folder = top.findOrCreatePath({u"K" + pst::fromUtf8(std::to_string(n / 25))});
            pst::Message m = folder.createMessage(u"IPM.Note");
            m.setSubject(u"K" + pst::fromUtf8(std::to_string(n)));
            m.setBody(std::u16string(size_t(n % 7) * 700, u'b'));
            m.addRecipient(pst::Recipient::make(u"Ann", u"ann@example.com"));
            if (n % 5 == 0)
                m.addAttachment(pst::Attachment::make(u"a.bin", pst::Bytes(size_t(n % 11) * 3000 + 1, uint8_t(n))));
            m.save();
            std::printf("%d\n", n);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
