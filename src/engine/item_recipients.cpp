#include "engine/item_recipients.h"

#include "engine/error_text.h"
#include "engine/log_manager.h"
#include "platform/outlook/dispids.h"
#include "shared/item_kinds.h"

#include <functional>

using outlook::DispatchRef;
namespace item = outlook::dispid::item;

namespace {

// The entries of a ";"-ended list from the front, each a view into the list:
// walking a list costs one pass over it, however many entries it holds.
class ListEntries
{
public:
    explicit ListEntries(QStringView list) : m_list(list) {}

    bool atEnd() const { return m_at >= m_list.size(); }
    // The next entry; text after the last ";" is an entry too.
    QStringView next()
    {
        const qsizetype semicolon = m_list.indexOf(u';', m_at);
        const qsizetype end = semicolon < 0 ? m_list.size() : semicolon;
        const QStringView entry = m_list.mid(m_at, end - m_at);
        m_at = semicolon < 0 ? m_list.size() : semicolon + 1;
        return entry;
    }
    // The next name: the text before the next ";", "" once no ";" follows (a
    // name that no ";" ends is none).
    QStringView nextName()
    {
        const qsizetype semicolon = m_list.indexOf(u';', m_at);
        if (semicolon < 0)
            return {};
        const QStringView name = m_list.mid(m_at, semicolon - m_at);
        m_at = semicolon + 1;
        return name;
    }

private:
    QStringView m_list;
    qsizetype m_at = 0;
};

// The recipients of one item as its lists give them, To, CC and BCC in turn:
// an item takes the first kMaxItemRecipients and counts the others.
class RecipientWalk
{
public:
    using Add = std::function<void(QStringView entry, QStringView name, int type)>;
    explicit RecipientWalk(Add add) : m_add(std::move(add)) {}

    void List(QStringView list, QStringView names, int type)
    {
        ListEntries entries(list);
        ListEntries nameEntries(names);
        // Entry by entry, without a list of them all: a record may hold millions.
        while (!entries.atEnd() && !outlook::callsStopped()) {
            const QStringView entry = entries.next();
            const QStringView name = nameEntries.nextName();
            const QStringView trimmed = entry.trimmed();
            if (trimmed.isEmpty() || trimmed == u".")
                continue;
            if (m_taken == kMaxItemRecipients) {
                ++m_leftOut;
                continue;
            }
            ++m_taken;
            m_add(entry, name, type);
        }
    }
    qsizetype LeftOut() const { return m_leftOut; }

private:
    Add m_add;
    int m_taken = 0;
    qsizetype m_leftOut = 0;
};

} // namespace

RecipientTypes RecipientTypesOfKind(int itemType)
{
    if (itemType == shared::ItemRecordCalendar)
        return RecipientTypes{1, 2, 2};
    return RecipientTypes{};
}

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

void AddSmtpRecipients(const DispatchRef &recipients, const QString &entry, int type, const QString &name)
{
    QString display, address;
    SplitNameAddress(entry, display, address);
    if (display.isEmpty() && address.isEmpty())
        return;
    const QString shown = name.isEmpty() ? address : name;
    recipients.invokeMethod(outlook::dispid::recipients::Add, {shown, address, QStringLiteral("SMTP"), type});
}

qsizetype SetFields(const DispatchRef &item, const QString &to, const QString &cc, const QString &bcc,
                    const QString &toNames, const QString &ccNames, const QString &bccNames, RecipientTypes types,
                    CLogManager *log)
{
    if (to.isEmpty() && cc.isEmpty() && bcc.isEmpty())
        return 0;
    const auto walkLists = [&](RecipientWalk &walk) {
        walk.List(to, toNames, types.to);
        walk.List(cc, ccNames, types.cc);
        walk.List(bcc, bccNames, types.bcc);
        return walk.LeftOut();
    };
    DispatchRef recipients;
    Guarded([&] { recipients = item.getProperty(item::Recipients).toDispatch(); });
    if (!recipients) {
        // The text of each type, the entries of its lists one after the other.
        QString texts[3];
        RecipientWalk walk([&texts](QStringView entry, QStringView, int type) {
            if (type >= 1 && type <= 3) {
                texts[type - 1] += entry;
                texts[type - 1] += u';';
            }
        });
        const qsizetype leftOut = walkLists(walk);
        const outlook::DispId properties[3] = {item::To, item::CC, item::BCC};
        for (int i = 0; i < 3; ++i)
            if (!texts[i].isEmpty())
                Guarded([&] { item.setProperty(properties[i], texts[i]); });
        return leftOut;
    }
    Guarded([&] {
        item.setProperty(item::To, QString());
        item.setProperty(item::CC, QString());
        item.setProperty(item::BCC, QString());
    });
    RecipientWalk walk([&](QStringView entry, QStringView nameView, int type) {
        const QString name = nameView.toString();
        QString error;
        if (!Guarded([&] { AddSmtpRecipients(recipients, entry.toString(), type, name); }, &error) && log) {
            const QString trimmed = entry.trimmed().toString();
            log->WriteItemLoss(QStringLiteral("Failed : the recipient \"%1\" cannot be set with error : %2"),
                               name.isEmpty() ? trimmed : name + QStringLiteral(" <") + trimmed + u'>', error);
        }
    });
    return walkLists(walk);
}
