#pragma once
// What one logged-on session holds: its profile, its stores in order and, after
// an Exchange logon, the account that authenticated.

#include "platform/outlook/directory.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace outlook {

class StoreObject;

struct SessionState {
    bool loggedOn = false;
    QString profileName;
    std::vector<std::shared_ptr<StoreObject>> stores;
    std::shared_ptr<StoreObject> defaultStore;
    // Set by an Exchange logon: the account the logon authenticated and the
    // directory it was checked against.
    std::optional<DirectoryAccount> account;
    std::shared_ptr<const Directory> directory;

    void addStore(const std::shared_ptr<StoreObject> &store)
    {
        stores.push_back(store);
        if (!defaultStore)
            defaultStore = store;
    }
};

} // namespace outlook
