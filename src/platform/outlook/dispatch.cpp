/*
 * Gives DispatchRef its creation and call paths. createDispatch first checks, under a mutex, a
 * process-wide set of ProgIDs made to fail, and only then creates the object. invoke asks the
 * installed stop test before every call and turns library exceptions into those of errors.h. The
 * stop test is read without a lock, so it has to be installed before other threads make calls.
 */
#include "platform/outlook/dispatch.h"

#include "platform/outlook/errors.h"
#include "platform/outlook/progids.h"
#include "platform/pst/pst_error.h"

#include <QMutex>
#include <QSet>

#include <new>

namespace outlook {
namespace {

QMutex g_failuresLock;
// Entries are stored lower-case so any spelling of a ProgID matches.
QSet<QString> g_failures; // lower-case ProgIDs whose creation fails
std::function<bool()> g_callStop;

} // namespace

bool DispatchRef::createDispatch(const QString &progId, QString *errorText)
{
    m_object.reset();
    int32_t code = 0;
    {
        QMutexLocker lock(&g_failuresLock);
        // A ProgID in the failure set fails as not registered without any attempt to create it.
        if (g_failures.contains(progId.toLower()))
            code = scode::ClassNotRegistered;
    }
    if (!code)
        m_object = createByProgId(progId, &code);
    if (m_object)
        return true;
    if (errorText)
        *errorText = code == scode::ClassNotRegistered ? QStringLiteral("Class not registered")
                                                       : QStringLiteral("Invalid class string");
    return false;
}

Variant DispatchRef::invoke(DispId id, CallKind kind, const std::vector<Variant> &args) const
{
    if (!m_object)
        return {};
    if (callsStopped())
        throw OleException(scode::Aborted, QStringLiteral("The program is ending."));
    // Keep the object alive for the call even when the call empties this reference.
    const std::shared_ptr<DispatchObject> object = m_object;
    try {
        return object->invoke(id, kind, args);
    } catch (const OutlookError &) {
        throw;
    } catch (const pst::Stopped &) {
        // A long write asked callsStopped and gave up.
        throw OleException(scode::Aborted, QStringLiteral("The program is ending."));
    } catch (const pst::Error &e) {
        throw OleException(scode::DiskError, QString::fromStdString(e.what()));
    } catch (const std::bad_alloc &) {
        throw FrameworkException(scode::OutOfMemory, QStringLiteral("Out of memory"));
    } catch (const std::exception &e) {
        throw FrameworkException(scode::Fail, QString::fromStdString(e.what()));
    }
}

void setCallStop(std::function<bool()> stopped)
{
    g_callStop = std::move(stopped);
}

bool callsStopped()
{
    // With no test installed, calls are never refused.
    return g_callStop && g_callStop();
}

void setCreationFailure(const QString &progId, bool fail)
{
    QMutexLocker lock(&g_failuresLock);
    if (fail)
        g_failures.insert(progId.toLower());
    else
        g_failures.remove(progId.toLower());
}

void clearCreationFailures()
{
    QMutexLocker lock(&g_failuresLock);
    g_failures.clear();
}

} // namespace outlook
