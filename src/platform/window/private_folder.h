#pragma once

#include <QString>

#include <optional>

namespace ferry::window::detail {

// The runtime folder, created when missing (with its parents) and made private:
// it must be a real folder of this user, and it gets the mode 0700. nullopt, with
// a message for the user in *error, when it cannot be made so.
std::optional<QString> preparePrivateRuntimeFolder(QString *error);

} // namespace ferry::window::detail
