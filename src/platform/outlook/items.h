#pragma once
// The item collection of a folder and the items in it.

#include "platform/outlook/dispatch.h"
#include "platform/outlook/open_store.h"

namespace outlook {

std::shared_ptr<DispatchObject> makeItems(std::shared_ptr<OpenStore> store, uint32_t folderNid);

} // namespace outlook
