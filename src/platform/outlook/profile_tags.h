#pragma once
// What MAPI names in an Outlook profile: the resource types of a service's
// providers and the property tags of the profile sections that the ProfMan
// objects, the session's logon and the engine's own profiles use. Every tag
// here fits an int, the type the automation objects take.

#include <array>

namespace outlook {

// MAPI resource types of providers.
constexpr int kStoreProvider = 33;
constexpr int kAddressBookProvider = 35;
constexpr int kTransportProvider = 36;

namespace profile_tag {

constexpr int DisplayNameA = 0x3001001E;
constexpr int HomeServerW = 0x6602001F;
constexpr int ServerFlags = 0x66060003;
constexpr int UnresolvedName = 0x6607001E;
constexpr int UnresolvedServer = 0x6608001E;
constexpr int ServerNameW = 0x660C001F;
constexpr int RohProxyServerW = 0x6622001F;
constexpr int RohFlags = 0x66230003;
constexpr int RohProxyPrincipalW = 0x6625001F;
constexpr int RohProxyAuthScheme = 0x66270003;
constexpr int RohServerW = 0x662A001F;
constexpr int ServerFlagB = 0x6632000B;
constexpr int PstPathA = 0x6700001E;
constexpr int PstPathW = 0x6700001F;
constexpr int StoreOption = 0x66880003;

// The tags that name a PST service's file, an Exchange service's server and its
// mailbox, each in the order a reader consults them.
inline constexpr std::array<int, 2> PstPath = {PstPathW, PstPathA};
inline constexpr std::array<int, 3> ExchangeServer = {UnresolvedServer, RohServerW, HomeServerW};
inline constexpr std::array<int, 2> ExchangeMailbox = {UnresolvedName, DisplayNameA};

} // namespace profile_tag
} // namespace outlook
