#include "platform/outlook/open_store.h"

#include "platform/outlook/errors.h"
#include "platform/pst/pst_error.h"

#include <QFileInfo>
#include <QMutex>
#include <QStringList>

namespace outlook {
namespace {

QMutex g_lock;
std::map<QString, std::weak_ptr<OpenStore>> g_open; // by absolute path

QString key(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

[[noreturn]] void refuse(const QString &path, const pst::Error &e)
{
    throw DispatchException(scode::CorruptData, QStringLiteral("\"%1\" cannot be opened as an Outlook data file: %2")
                                                    .arg(path, QString::fromStdString(e.what())));
}

} // namespace

std::shared_ptr<OpenStore> OpenStore::openOrCreate(const QString &path, const QString &displayName, pst::CryptMethod crypt)
{
    QMutexLocker lock(&g_lock);
    const QString k = key(path);
    if (auto existing = g_open[k].lock())
        return existing;
    std::shared_ptr<OpenStore> store;
    try {
        if (QFileInfo::exists(path)) {
            store.reset(new OpenStore(k, pst::Store::open(path.toStdString())));
        } else {
            pst::CreateOptions options;
            options.displayName = displayName.toStdU16String();
            options.crypt = crypt;
            pst::Store created = pst::Store::create(path.toStdString(), options);
            // Keyed by its canonical path, now that the file exists.
            store.reset(new OpenStore(key(path), std::move(created)));
        }
    } catch (const pst::Error &e) {
        refuse(path, e);
    }
    g_open[store->m_path] = store;
    return store;
}

std::shared_ptr<OpenStore> OpenStore::open(const QString &path)
{
    if (!QFileInfo::exists(path))
        throw DispatchException(scode::NotFound, QStringLiteral("The Outlook data file \"%1\" does not exist").arg(path));
    return openOrCreate(path, QString());
}

pst::Bytes OpenStore::uid()
{
    const pst::PropertyMap props = m_store.properties();
    auto it = props.find(pst::tagId(pst::tag::RecordKey));
    return it == props.end() ? pst::Bytes() : it->second.raw();
}

uint16_t OpenStore::namedPropertyId(const pst::NamedProperty &name)
{
    auto it = m_ids.find(name);
    if (it != m_ids.end())
        return it->second;
    uint16_t id = 0;
    if (std::optional<uint16_t> own = m_store.namedPropertyId(name); own && !m_names.count(*own)) {
        id = *own;
    } else {
        while (m_names.count(m_nextOwnId) || m_store.propertyName(m_nextOwnId))
            --m_nextOwnId;
        id = m_nextOwnId--;
    }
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
