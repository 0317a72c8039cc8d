#pragma once
// One PST file open in this process, shared by every session, store, folder and
// item object that reaches it (two sessions that open the same file share one
// open store). Also keeps the named-property identifiers this layer hands out
// (GetIDsFromNames).

#include "platform/pst/store.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <sys/stat.h>

namespace outlook {

class OpenStore {
public:
    // A PST file of the user, opened as pst_file.h opens it (never one in a
    // mailbox folder of the site, nor a mailbox store): made as a new Unicode
    // PST named displayName when nothing has the name, unless whyNotNew says
    // why none may be made (raised as MAPI_E_NO_SUPPORT). A new file shows
    // under its name only whole (its header and first commit on the disk); a
    // file that another program gives the name meanwhile is opened as it is.
    // An existing file is never truncated or replaced. Raises
    // DispatchException when the file is refused or is not a Unicode PST this
    // layer can open.
    static std::shared_ptr<OpenStore> openOrCreatePst(const QString &path, const QString &displayName,
                                                      pst::CryptMethod crypt = pst::CryptMethod::None,
                                                      const QString &whyNotNew = QString());
    // The existing PST file at path, opened as above; MAPI_E_NOT_FOUND when
    // it does not exist.
    static std::shared_ptr<OpenStore> openPst(const QString &path);
    // The message store of a mailbox of the site (directory.h), made with that
    // display name when it does not exist yet, as a new PST file is made.
    static std::shared_ptr<OpenStore> openOrCreateMailbox(const QString &path, const QString &displayName);

    pst::Store &pst() { return m_store; }
    const QString &path() const { return m_path; }
    pst::Bytes uid();

    // Named properties as property identifiers: the store's own identifier when
    // the store knows the name (and no other name of ours has it), else one of
    // ours counted down from 0xFFFE. Stable for the life of the open store.
    uint16_t namedPropertyId(const pst::NamedProperty &name);
    std::optional<pst::NamedProperty> namedProperty(uint16_t id) const;

    // Every commit of the file reaches the disk now, and the file header
    // references the last one (other programs read the file from it).
    void flush();
    // "" when the file opened as its last writer left it; else a text that
    // names the file and says that its last commits did not all reach the
    // disk, so that the file opened as an earlier commit left it, or that
    // unused space held bytes that look like blocks or pages of a lost commit
    // with ids no writer handed out, which were left alone.
    QString recoveryNote() const;

private:
    OpenStore(QString path, pst::Store store) : m_path(std::move(path)), m_store(std::move(store)) {}
    // The store of the existing file open on fd, the one already open in this
    // process when it is that file.
    static std::shared_ptr<OpenStore> adopt(const QString &path, int fd);
    // The store of a new file open on fd (device and inode in info), made
    // without its name: written whole and synced, then named by giveName(),
    // which says whether the file took the name; nothing when another program
    // gave the name to a file of its own meanwhile (the new file is dropped).
    static std::shared_ptr<OpenStore> create(const QString &path, int fd, const struct stat &info,
                                             const QString &displayName, pst::CryptMethod crypt,
                                             const std::function<bool()> &giveName);

    QString m_path;
    pst::Store m_store;
    std::map<pst::NamedProperty, uint16_t> m_ids;
    std::map<uint16_t, pst::NamedProperty> m_names;
    uint16_t m_nextOwnId = 0xFFFE;
};

} // namespace outlook
