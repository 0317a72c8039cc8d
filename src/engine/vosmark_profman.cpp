#include "engine/vosmark_profman.h"

#include "engine/error_text.h"
#include "platform/folders/program_folder.h"
#include "platform/guid/guid.h"
#include "platform/outlook/dispids.h"

#include <QFile>

using namespace outlook;

namespace {

const QString kOutlookAdvice = QStringLiteral("Please make sure Outlook is installed and configured properly.");
const QString kPstTemplateName = QStringLiteral("Personal Folders.pst");

// MAPI resource types of providers.
constexpr int kStoreProvider = 33;
constexpr int kAddressBookProvider = 35;
constexpr int kTransportProvider = 36;

// Profile property tags.
constexpr int kRohFlags = 0x66230003;
constexpr int kUnresolvedServer = 0x6608001E;
constexpr int kUnresolvedName = 0x6607001E;
constexpr int kRohServerW = 0x662A001F;
constexpr int kDisplayNameA = 0x3001001E;
constexpr int kHomeServerW = 0x6602001F;
constexpr int kRohProxyAuthScheme = 0x66270003;
constexpr int kRohProxyPrincipalW = 0x6625001F;
constexpr int kRohProxyServerW = 0x6622001F;
constexpr int kServerFlagB = 0x6632000B;
constexpr int kServerFlags = 0x66060003;
constexpr int kServerNameW = 0x660C001F;
constexpr int kStoreOption = 0x66880003;
// What the Boolean profile properties receive.
constexpr int kBooleanValue = 384;

// The system's text of a failure, as the profile errors show it: at most 254
// characters, without line breaks and without trailing dots.
QString systemText(const QString &text)
{
    QString cleaned = text.left(254);
    cleaned.remove(u'\n').remove(u'\r');
    while (cleaned.endsWith(u'.'))
        cleaned.chop(1);
    return cleaned;
}

void putAll(const DispatchRef &section, const std::vector<std::pair<int, Variant>> &values)
{
    for (const auto &[tag, value] : values)
        section.setProperty(dispid::section::Item, { tag }, value);
}

} // namespace

QString NewGuidString()
{
    return ferry::newGuidString();
}

CVosmarkProfman::CVosmarkProfman(QString programFolder)
    : m_strProgramFolder(programFolder.isEmpty() ? ferry::programFolder() : std::move(programFolder))
{
}

bool CVosmarkProfman::GetProfiles(QString &errorText, const QString &separator)
{
    if (m_objProfiles)
        return true;
    QString failure;
    if (m_objProfiles.createDispatch(QStringLiteral("ProfMan.Profiles"), &failure))
        return true;
    errorText = systemText(failure) + separator + kOutlookAdvice;
    return false;
}

DispatchRef CVosmarkProfman::AddProfileWithService(const QString &serviceName, const QString &displayName,
                                                   QString &profileName, QString &errorText, int parentWindow,
                                                   const QString &separator)
{
    errorText.clear();
    profileName.clear();
    if (!GetProfiles(errorText, separator))
        return {};
    const QString name = NewGuidString();
    DispatchRef profile;
    if (!Guarded([&] { profile = m_objProfiles.invokeMethod(dispid::profiles::Add, { name, false, false, parentWindow }).toDispatch(); },
                 &errorText))
        return {};
    profileName = name;
    DispatchRef service;
    const bool added = Guarded(
        [&] {
            const DispatchRef services = profile.getProperty(dispid::profile::Services).toDispatch();
            service = services.invokeMethod(dispid::services::Add, { serviceName, displayName, false, parentWindow })
                          .toDispatch();
        },
        &errorText);
    if (added && service)
        return service;
    if (added)
        errorText = QStringLiteral("The service \"%1\" could not be added to the Outlook profile").arg(displayName);
    DeleteProfile(profileName);
    profileName.clear();
    return {};
}

template <typename Configure>
int CVosmarkProfman::FinishProfile(QString &profileName, QString &errorText, Configure &&configure)
{
    if (Guarded(std::forward<Configure>(configure), &errorText))
        return 1;
    DeleteProfile(profileName);
    profileName.clear();
    return 0;
}

int CVosmarkProfman::CreatePstProfile(const QString &pstPath, QString &profileName, QString &errorText,
                                      int parentWindow)
{
    const QString separator = QStringLiteral(". ");
    if (!AddProfileWithService(QStringLiteral("MSPST MS"), QStringLiteral("Personal Folders"), profileName, errorText,
                               parentWindow, separator))
        return 0;
    // QFile::copy never replaces an existing file. Without a template, or when
    // the copy fails, the logon creates a new file.
    const QString templatePath = m_strProgramFolder + kPstTemplateName;
    if (QFile::exists(templatePath) && !QFile::exists(pstPath))
        QFile::copy(templatePath, pstPath);
    return 1;
}

int CVosmarkProfman::CreateExchangeProfile(const QString &userName, const QString &server, QString &profileName,
                                           QString &errorText, int parentWindow)
{
    const DispatchRef service = AddProfileWithService(QStringLiteral("MSEMS"), QStringLiteral("Microsoft Exchange"),
                                                      profileName, errorText, parentWindow, QStringLiteral(". "));
    if (!service)
        return 0;
    return FinishProfile(profileName, errorText, [&] {
        DispatchRef bag;
        QString failure;
        if (!bag.createDispatch(QStringLiteral("ProfMan.PropertyBag"), &failure))
            throw DispatchException(scode::ClassNotRegistered, systemText(failure) + QStringLiteral(". ") + kOutlookAdvice);
        bag.invokeMethod(dispid::propertyBag::Add, { kRohFlags, 35 });
        bag.invokeMethod(dispid::propertyBag::Add, { kUnresolvedServer, server });
        bag.invokeMethod(dispid::propertyBag::Add, { kUnresolvedName, userName });
        // A refused configuration is made good by writing the server and the
        // mailbox into the providers directly.
        if (!Guarded([&] { service.invokeMethod(dispid::service::Configure, { 0, parentWindow, bag }); }))
            SetProviderProperties(userName, server, service);
    });
}

void CVosmarkProfman::SetProviderProperties(const QString &userName, const QString &server, const DispatchRef &service)
{
    DispatchRef providers;
    int count = 0;
    if (!Guarded([&] {
            providers = service.getProperty(dispid::service::Providers).toDispatch();
            count = providers.getProperty(dispid::providers::Count).toInt32();
        }))
        return;
    for (int i = 1; i <= count; ++i) {
        DispatchRef section;
        if (!Guarded([&] {
                section = providers.getProperty(dispid::providers::Item, { i }).toDispatch()
                              .getProperty(dispid::provider::ProfileSection).toDispatch();
            }))
            continue;
        putAll(section, { { kUnresolvedServer, server }, { kUnresolvedName, userName } });
    }
}

int CVosmarkProfman::CreateExchangeHttpProfile(const QString &userName, const QString &server, QString &profileName,
                                               QString &errorText, int parentWindow, std::uint8_t manualProfileFlag)
{
    // This operation's text of a missing Outlook has no blank after the dot.
    const DispatchRef service = AddProfileWithService(QStringLiteral("MSEMS"), QStringLiteral("Microsoft Exchange"),
                                                      profileName, errorText, parentWindow, QStringLiteral("."));
    if (!service)
        return 0;
    return FinishProfile(profileName, errorText, [&] {
        service.getProperty(dispid::service::ProfileSection).toDispatch()
            .setProperty(dispid::section::Item, { kRohServerW }, server);

        DispatchRef bag;
        QString failure;
        if (!bag.createDispatch(QStringLiteral("ProfMan.PropertyBag"), &failure))
            throw DispatchException(scode::ClassNotRegistered, systemText(failure) + QStringLiteral(".") + kOutlookAdvice);
        const std::vector<std::pair<int, Variant>> bagValues = {
            { kRohServerW, server },       { kDisplayNameA, userName },     { kHomeServerW, server },
            { kUnresolvedName, userName }, { kUnresolvedServer, server },   { kRohFlags, 41 },
            { kRohProxyAuthScheme, 2 },    { kRohProxyPrincipalW, QString() }, { kRohProxyServerW, server },
            { kServerFlagB, kBooleanValue }, { kServerFlags, 16640 },
        };
        for (const auto &[tag, value] : bagValues)
            bag.invokeMethod(dispid::propertyBag::Add, { tag, value });

        DispatchRef providers;
        int count = 0;
        Guarded([&] {
            providers = service.getProperty(dispid::service::Providers).toDispatch();
            count = providers.getProperty(dispid::providers::Count).toInt32();
        });
        for (int i = 1; i <= count; ++i) {
            DispatchRef provider;
            if (!Guarded([&] { provider = providers.getProperty(dispid::providers::Item, { i }).toDispatch(); }))
                continue;
            const int type = provider.getProperty(dispid::provider::ResourceType).toInt32();
            const DispatchRef section = provider.getProperty(dispid::provider::ProfileSection).toDispatch();
            switch (type) {
            case kStoreProvider:
                putAll(section, { { kDisplayNameA, userName }, { kRohServerW, server }, { kServerNameW, server },
                                  { kStoreOption, 1 }, { kServerFlagB, kBooleanValue } });
                break;
            case kAddressBookProvider:
                putAll(section, { { kRohServerW, server }, { kServerFlagB, kBooleanValue } });
                break;
            case kTransportProvider:
                putAll(section, { { kRohServerW, server }, { kServerNameW, server }, { kServerFlagB, kBooleanValue } });
                break;
            default:
                putAll(section, { { kDisplayNameA, userName }, { kRohServerW, server }, { kHomeServerW, server },
                                  { kUnresolvedName, userName }, { kUnresolvedServer, server },
                                  { kRohProxyPrincipalW, QString() }, { kRohProxyServerW, server },
                                  { kRohProxyAuthScheme, 2 }, { kRohFlags, 41 }, { kServerFlagB, kBooleanValue } });
                break;
            }
        }
        // A refused configuration leaves the values written above in place.
        Guarded([&] { service.invokeMethod(dispid::service::Configure, { int(manualProfileFlag), parentWindow, bag }); });
    });
}

int CVosmarkProfman::DeleteProfile(const QString &profileName, QString *errorText)
{
    QString failure;
    if (!GetProfiles(failure, QStringLiteral(". "))
        || !Guarded(
            [&] {
                const int count = m_objProfiles.getProperty(dispid::profiles::Count).toInt32();
                for (int i = 1; i <= count; ++i) {
                    const DispatchRef profile = m_objProfiles.getProperty(dispid::profiles::Item, { i }).toDispatch();
                    if (profile.getProperty(dispid::profile::Name).toString() == profileName) {
                        m_objProfiles.invokeMethod(dispid::profiles::Remove, { i });
                        return;
                    }
                }
            },
            &failure)) {
        if (errorText)
            *errorText = failure;
        return 0;
    }
    return 1;
}
