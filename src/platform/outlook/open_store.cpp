/*
 * Opens PST files and mailbox stores once per file in this process. g_open maps each file's device
 * and inode to a weak pointer, so adopt hands back the store that is still alive for a file
 * reached by any path. It opens the file anew once every holder has let go. New files are made
 * without their name, written whole by create through a descriptor of their own, and only then
 * named; when another program takes the name first, the file that program made is opened instead.
 * Named-property identifiers are cached both ways for the life of the store.
 */
#include "platform/outlook/open_store.h"

#include "platform/folders/file_descriptor.h"
#include "platform/folders/new_file_in_folder.h"
#include "platform/outlook/errors.h"
#include "platform/outlook/pst_file.h"
#include "platform/pst/pst_error.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace outlook {
namespace {

// Guards g_open: each opening function holds it while it calls adopt or create, so two threads
// cannot open one file twice.
QMutex g_lock;
// The pointers are weak, so the map never keeps a store open; an expired entry is overwritten on
// the next open.
std::map<std::pair<dev_t, ino_t>, std::weak_ptr<OpenStore>> g_open; // by the file's device and inode

// The name the store goes by (its entry identifier holds it).
QString canonicalName(const QString &path)
{
    // For a path that does not resolve, canonicalFilePath is empty and the absolute path stands
    // instead, so a relative a.pst still gets its full location.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

[[noreturn]] void refuse(const QString &path, const QString &reason)
{
    throw DispatchException(scode::CorruptData,
                            QStringLiteral("\"%1\" cannot be opened as an Outlook data file: %2").arg(path, reason));
}

// code defaults to errno at the moment of the call. Callers must build the text before any other
// call can change errno, as adopt does before it closes the descriptor.
QString systemFailure(const char *what, const QString &path, int code = errno)
{
    return QStringLiteral("%1 \"%2\": %3").arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(code)));
}

} // namespace

std::shared_ptr<OpenStore> OpenStore::adopt(const QString &path, int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const QString failure = systemFailure("Cannot query", path);
        ::close(fd);
        refuse(path, failure);
    }
    const std::pair<dev_t, ino_t> key(info.st_dev, info.st_ino);
    // A file already open under another path or from another session yields the existing store,
    // and this descriptor is closed unused.
    if (auto existing = g_open[key].lock()) {
        ::close(fd);
        return existing;
    }
    std::shared_ptr<OpenStore> store;
    try {
        // A pst error becomes a refusal that carries its message.
        store.reset(new OpenStore(canonicalName(path), pst::Store::open(fd, QFile::encodeName(path).toStdString())));
    } catch (const pst::Error &e) {
        refuse(path, QString::fromStdString(e.what()));
    }
    g_open[key] = store;
    return store;
}

std::shared_ptr<OpenStore> OpenStore::create(const QString &path, int fd, const struct stat &info,
                                             const QString &displayName, pst::CryptMethod crypt,
                                             const std::function<bool()> &giveName)
{
    const int storeFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0); // the maker keeps its own, to name the file
    if (storeFd < 0)
        refuse(path, systemFailure("Cannot create", path));
    std::optional<pst::Store> made;
    try {
        pst::CreateOptions options;
        options.displayName = displayName.toStdU16String();
        options.crypt = crypt;
        // Whole and on the disk when it returns: the first commit flushes.
        made.emplace(pst::Store::create(storeFd, QFile::encodeName(path).toStdString(), options));
    } catch (const pst::Error &e) {
        refuse(path, QString::fromStdString(e.what()));
    }
    // Nothing is registered when the name went to another file, and the store that was made is
    // dropped on return.
    if (!giveName())
        return nullptr;
    std::shared_ptr<OpenStore> store(new OpenStore(canonicalName(path), std::move(*made)));
    // Keyed by the device and inode the caller took from the unnamed file, which stay the file's
    // identity after it is named.
    g_open[{info.st_dev, info.st_ino}] = store;
    return store;
}

std::shared_ptr<OpenStore> OpenStore::openOrCreatePst(const QString &path, const QString &displayName,
                                                      pst::CryptMethod crypt, const QString &whyNotNew)
{
    QMutexLocker lock(&g_lock);
    // A nonempty whyNotNew allows only an existing file; when none opens, whyNotNew becomes the
    // NoSupport message.
    std::optional<PstFile> file = PstFile::open(path, whyNotNew.isEmpty() ? PstFile::Mode::OpenOrCreate : PstFile::Mode::Existing);
    if (!file)
        throw DispatchException(scode::NoSupport, whyNotNew);
    // An existing file goes through adopt, which may return a store that is already open.
    if (!file->created())
        return adopt(path, file->takeDescriptor());
    const auto giveName = [&] { return file->giveName() == PstFile::Naming::Named; };
    if (auto store = create(path, file->descriptor(), file->info(), displayName, crypt, giveName))
        return store;
    // Another program gave the name to a file of its own meanwhile: that one
    // is opened as it is.
    file.reset();
    std::optional<PstFile> existing = PstFile::open(path, PstFile::Mode::Existing);
    if (!existing)
        refuse(path, QStringLiteral("Cannot create \"%1\": another program made it and removed it again").arg(path));
    return adopt(path, existing->takeDescriptor());
}

std::shared_ptr<OpenStore> OpenStore::openPst(const QString &path)
{
    QMutexLocker lock(&g_lock);
    std::optional<PstFile> file = PstFile::open(path, PstFile::Mode::Existing);
    if (!file)
        throw DispatchException(scode::NotFound, QStringLiteral("The Outlook data file \"%1\" does not exist").arg(path));
    return adopt(path, file->takeDescriptor());
}

std::shared_ptr<OpenStore> OpenStore::openOrCreateMailbox(const QString &path, const QString &displayName)
{
    QMutexLocker lock(&g_lock);
    const QByteArray name = QFile::encodeName(path);
    constexpr int flags = O_RDWR | O_CLOEXEC | O_NOCTTY;
    // An existing mailbox file is opened in place. Only ENOENT leads to making one; any other
    // failure is refused.
    int fd = ::open(name.constData(), flags);
    if (fd >= 0)
        return adopt(path, fd);
    if (errno != ENOENT)
        refuse(path, systemFailure("Cannot open", path));
    // Made in its folder without the name, which it takes once whole.
    const QFileInfo place(path);
    // The new file is made through a descriptor of its folder, opened with O_PATH only to locate
    // it.
    const ferry::FileDescriptor folder(
        ::open(QFile::encodeName(place.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isValid())
        refuse(path, systemFailure("Cannot create", path));
    int code = 0;
    std::optional<ferry::NewFileInFolder> made =
        ferry::NewFileInFolder::make(folder.get(), QFile::encodeName(place.fileName()), &code);
    if (!made)
        refuse(path, systemFailure("Cannot create", path, code));
    struct stat info {};
    // The device and inode are taken from the file just made, for create to register the store
    // under.
    if (::fstat(made->descriptor(), &info) != 0)
        refuse(path, systemFailure("Cannot create", path));
    // A naming failure is refused from inside create. Named means the file took the name; any
    // other result means another logon made the file first.
    const auto giveName = [&] {
        const ferry::NewFileInFolder::Naming naming = made->giveName(&code);
        if (naming == ferry::NewFileInFolder::Naming::Failed)
            refuse(path, systemFailure("Cannot create", path, code));
        return naming == ferry::NewFileInFolder::Naming::Named;
    };
    if (auto store = create(path, made->descriptor(), info, displayName, pst::CryptMethod::None, giveName))
        return store;
    fd = ::open(name.constData(), flags); // made meanwhile by another logon: opened as it is
    if (fd < 0)
        refuse(path, systemFailure("Cannot open", path));
    return adopt(path, fd);
}

pst::Bytes OpenStore::uid()
{
    const pst::PropertyMap props = m_store.properties();
    // Returns the store's RecordKey as raw bytes, or empty bytes when the store has none.
    auto it = props.find(pst::tagId(pst::tag::RecordKey));
    return it == props.end() ? pst::Bytes() : it->second.raw();
}

uint16_t OpenStore::namedPropertyId(const pst::NamedProperty &name)
{
    auto it = m_ids.find(name);
    // A cached answer keeps the id stable even if the store later learns the name.
    if (it != m_ids.end())
        return it->second;
    uint16_t id = 0;
    // Example: if the store gives a name 0x8005 and none of ours holds 0x8005, that id is kept.
    // Otherwise ids count down from 0xFFFE, skipping any already named: if the store names 0xFFFE,
    // this name gets 0xFFFD and the next search starts at 0xFFFC.
    if (std::optional<uint16_t> own = m_store.namedPropertyId(name); own && !m_names.count(*own)) {
        id = *own;
    } else {
        while (m_names.count(m_nextOwnId) || m_store.propertyName(m_nextOwnId))
            --m_nextOwnId;
        id = m_nextOwnId--;
    }
    // Recorded both ways so that namedProperty maps the id back to this name.
    m_ids[name] = id;
    m_names[id] = name;
    return id;
}

std::optional<pst::NamedProperty> OpenStore::namedProperty(uint16_t id) const
{
    auto it = m_names.find(id);
    if (it != m_names.end())
        return it->second;
    // A name the store gave this id, unless we handed out another id for it.
    std::optional<pst::NamedProperty> stored = m_store.propertyName(id);
    if (stored && !m_ids.count(*stored))
        return stored;
    return std::nullopt;
}

QString OpenStore::recoveryNote() const
{
    // Each condition adds one sentence; they are joined with a semicolon, and the result is empty
    // when neither holds.
    QStringList notes;
    if (m_store.passedOverCommits())
        notes << QStringLiteral("\"%1\" was opened as an earlier commit left it: the commits after it did not all reach "
                                "the disk (a power failure or system crash), and items they saved are not in the file")
                     .arg(m_path);
    if (const uint64_t far = m_store.farLeftovers())
        notes << QStringLiteral("\"%1\" holds, in space it does not use, bytes that look like blocks or pages of a lost "
                                "commit (%2) but carry ids far past any its writers handed out (an item's bytes); they "
                                "were left alone")
                     .arg(m_path)
                     .arg(far);
    return notes.join(QStringLiteral("; "));
}

void OpenStore::flush()
{
    try {
        m_store.flush();
    } catch (const pst::Error &e) {
        throw OleException(scode::DiskError, QStringLiteral("\"%1\" cannot be flushed to disk: %2").arg(m_path, QString::fromStdString(e.what())));
    }
}

} // namespace outlook
