#pragma once
// "Redemption.RDOSession": logs on with an Outlook profile of the profile store
// and holds the stores of that logon.

#include "platform/outlook/dispatch.h"

namespace outlook {

std::shared_ptr<DispatchObject> makeSession();

} // namespace outlook
