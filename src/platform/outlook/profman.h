#pragma once
// The ProfMan objects: "ProfMan.Profiles" (the user's Outlook profiles, their
// message services, providers and profile sections) and "ProfMan.PropertyBag"
// (properties handed to a service's Configure). Every call reads or changes the
// profile store (profile_store.h) at once; the objects hold only identities.

#include "platform/outlook/dispatch.h"

namespace outlook {

std::shared_ptr<DispatchObject> makeProfiles();
std::shared_ptr<DispatchObject> makePropertyBag();

} // namespace outlook
