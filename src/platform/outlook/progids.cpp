/*
 * Maps a ProgID to a new automation object: the name is trimmed and compared without regard to
 * case. Any name other than the three known classes sets *code to InvalidClassString and returns
 * null.
 */
#include "platform/outlook/progids.h"

#include "platform/outlook/errors.h"
#include "platform/outlook/profman.h"
#include "platform/outlook/session.h"

namespace outlook {

std::shared_ptr<DispatchObject> createByProgId(const QString &progId, int32_t *code)
{
    const QString id = progId.trimmed();
    auto is = [&](const char *name) { return id.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("Redemption.RDOSession"))
        return makeSession();
    if (is("ProfMan.Profiles"))
        return makeProfiles();
    if (is("ProfMan.PropertyBag"))
        return makePropertyBag();
    *code = scode::InvalidClassString;
    return nullptr;
}

} // namespace outlook
