#pragma once
// Folders of a store and their subfolder collections.

#include "platform/outlook/dispatch.h"
#include "platform/outlook/open_store.h"

namespace outlook {

std::shared_ptr<DispatchObject> makeFolder(std::shared_ptr<OpenStore> store, uint32_t nid);

} // namespace outlook
