#pragma once
// The automation classes this layer provides, by ProgID.

#include "platform/outlook/dispatch.h"

namespace outlook {

// A new object of the class, or null with *code set (an unknown ProgID gives
// CO_E_CLASSSTRING).
std::shared_ptr<DispatchObject> createByProgId(const QString &progId, int32_t *code);

} // namespace outlook
