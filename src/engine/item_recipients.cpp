#include "engine/item_recipients.h"

#include "engine/error_text.h"
#include "platform/outlook/dispids.h"
#include "shared/take_field.h"

using outlook::DispatchRef;
namespace item = outlook::dispid::item;

namespace {

void AddList(const DispatchRef &recipients, QStringView list, QString &names, int type)
{
    // Entry by entry, without a list of them all: a record may hold millions.
    for (qsizetype start = 0; !outlook::callsStopped();) {
        const qsizetype semicolon = list.indexOf(u';', start);
        const QStringView entry = list.mid(start, semicolon < 0 ? list.size() - start : semicolon - start);
        // A list ends with ";"; text after the last one is an entry all the same.
        if (semicolon < 0 && entry.isEmpty())
            return;
        const QString name = TakeNextName(names);
        const QStringView trimmed = entry.trimmed();
        if (!trimmed.isEmpty() && trimmed != u".")
            AddSmtpRecipients(recipients, entry.toString(), type, name);
        if (semicolon < 0)
            return;
        start = semicolon + 1;
    }
}

} // namespace

void SplitNameAddress(const QString &text, QString &name, QString &address)
{
    const qsizetype open = text.indexOf(u'<');
    const qsizetype close = text.indexOf(u'>');
    if (open >= 2 && close > open) {
        name = text.left(open).trimmed();
        address = text.mid(open + 1, close - open - 1).trimmed();
    } else {
        name = text.trimmed();
        address = name;
    }
}

QString TakeNextName(QString &list)
{
    return shared::takeField(list, u';');
}

void AddSmtpRecipients(const DispatchRef &recipients, const QString &entry, int type, const QString &name)
{
    QString display, address;
    SplitNameAddress(entry, display, address);
    if (display.isEmpty() && address.isEmpty())
        return;
    const QString shown = name.isEmpty() ? address : name;
    Guarded([&] { recipients.invokeMethod(outlook::dispid::recipients::Add, {shown, address, QStringLiteral("SMTP"), type}); });
}

void SetFields(const DispatchRef &item, const QString &to, const QString &cc, const QString &bcc, QString toNames,
               QString ccNames, QString bccNames)
{
    if (to.isEmpty() && cc.isEmpty() && bcc.isEmpty())
        return;
    DispatchRef recipients;
    Guarded([&] { recipients = item.getProperty(item::Recipients).toDispatch(); });
    if (!recipients) {
        if (!to.isEmpty() && to != u".")
            Guarded([&] { item.setProperty(item::To, to); });
        if (!cc.isEmpty())
            Guarded([&] { item.setProperty(item::CC, cc); });
        if (!bcc.isEmpty())
            Guarded([&] { item.setProperty(item::BCC, bcc); });
        return;
    }
    Guarded([&] {
        item.setProperty(item::To, QString());
        item.setProperty(item::CC, QString());
        item.setProperty(item::BCC, QString());
    });
    AddList(recipients, to, toNames, 1);
    AddList(recipients, cc, ccNames, 2);
    AddList(recipients, bcc, bccNames, 3);
}
