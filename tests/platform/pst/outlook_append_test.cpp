// Appending to a file Outlook wrote must leave every node it held as it was:
// root-level folders, search folders, associated messages, whatever the
// header's counters say.
#include "platform/pst/ltp/property_context.h"
#include "platform/pst/ltp/table_context.h"
#include "platform/pst/store.h"

#include "pst_file_surgery.h"
#include "pst_test_support.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace pst;

namespace {

// The copy is given owner read and write permission so that Store::open can append to it.
// EXPECT_TRUE is used because gtest's ASSERT macros only work in functions that return void.
std::string copyOf(const QString& fixture, const QString& name)
{
    const std::string path = psttest::tempPath(name);
    EXPECT_TRUE(QFile::copy(fixture, QString::fromStdString(path)));
    QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Folder properties and table cells an append changes on purpose.
const std::set<uint16_t> kCounts = {tagId(tag::ContentCount), tagId(tag::ContentUnreadCount), tagId(tag::Subfolders)};

// Takes the map by value and drops only the three count tags, so a comparison ignores counts an
// append legitimately changes.
PropertyMap withoutCounts(PropertyMap p)
{
    for (uint16_t id : kCounts)
        p.erase(id);
    return p;
}

// An nid with no node entry yields an empty NodeData instead of throwing.
NodeData dataOf(NodeDatabase& db, uint64_t nid)
{
    std::optional<NodeEntry> e = db.node(nid);
    return e ? NodeData{e->bidData, e->bidSub} : NodeData{};
}

// Every node of the original is still in the appended file. One whose bytes
// changed must be a folder whose counts changed, or a table that gained rows
// or new counts, keeping every property and row it had.
void expectEveryNodeKept(const std::string& original, const std::string& appended)
{
    // Byte contents keyed by nid, one map for each file. A node whose bytes are identical needs no
    // closer look.
    const auto before = psttest::nodeContents(original);
    const auto after = psttest::nodeContents(appended);
    auto oldDb = NodeDatabase::open(original, false, Durability::Off);
    auto newDb = NodeDatabase::open(appended, false, Durability::Off);
    for (const auto& [nid, bytes] : before) {
        auto it = after.find(nid);
        ASSERT_NE(it, after.end()) << "node " << std::hex << nid << " is gone";
        if (it->second == bytes)
            continue;
        const uint32_t type = nidType(nid);
        // A changed folder must keep every property except its counts.
        if (type == NidTypeNormalFolder) {
            EXPECT_EQ(withoutCounts(readPropertyContext(*oldDb, dataOf(*oldDb, nid))),
                      withoutCounts(readPropertyContext(*newDb, dataOf(*newDb, nid))))
                << "folder " << std::hex << nid;
        } else if (type == NidTypeHierarchyTable || type == NidTypeContentsTable || type == NidTypeAssocContentsTable) {
            // Rows are matched by row id with std::find and not by position, because an append may
            // insert rows in between. Rows that only the new table has are allowed.
            const TableRows oldRows = readTableContext(*oldDb, dataOf(*oldDb, nid));
            const TableRows newRows = readTableContext(*newDb, dataOf(*newDb, nid));
            for (size_t i = 0; i < oldRows.rowIds.size(); ++i) {
                auto row = std::find(newRows.rowIds.begin(), newRows.rowIds.end(), oldRows.rowIds[i]);
                ASSERT_NE(row, newRows.rowIds.end()) << "row " << oldRows.rowIds[i] << " of table " << std::hex << nid;
                // The found row's distance from the start of rowIds is its index into
                // newRows.rows.
                EXPECT_EQ(withoutCounts(oldRows.rows[i]), withoutCounts(newRows.rows[size_t(row - newRows.rowIds.begin())]))
                    << "row " << oldRows.rowIds[i] << " of table " << std::hex << nid;
            }
        } else {
            // Any other kind of node whose bytes changed is a failure.
            ADD_FAILURE() << "node " << std::hex << nid << " changed";
        }
    }
}

// What readpst exports from the original (one file per item) is exported
// unchanged from the appended file.
void expectReadpstKeepsItems(const std::string& original, const std::string& appended)
{
    // Without readpst installed this check is skipped and the test still passes.
    if (!psttest::haveTool("readpst"))
        return;
    QMap<QString, QByteArray> exported[2];
    int side = 0;
    for (const std::string& pst : {original, appended}) {
        // Each side gets its own output folder, emptied first so files from an earlier scenario
        // cannot match.
        const QString out = QDir::tempPath() + "/pst-out/keep-" + QString::number(side);
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        psttest::run("readpst", {"-j", "0", "-q", "-S", "-o", out, QString::fromStdString(pst)});
        for (const QString& f : psttest::filesBelow(out)) {
            QString text = QString::fromUtf8(psttest::readFile(out + "/" + f));
            // DTSTAMP records when the export ran, so it differs between the two runs and is
            // stripped before comparing.
            text.remove(QRegularExpression("DTSTAMP:[0-9TZ]+")); // the time of the export
            exported[side][f] = text.toUtf8();
        }
        ++side;
    }
    EXPECT_GE(exported[0].size(), 2); // the appointment and the contact
    // Only items the original exported are compared; items the append added may appear in
    // addition.
    for (auto it = exported[0].begin(); it != exported[0].end(); ++it)
        EXPECT_EQ(exported[1].value(it.key()), it.value()) << it.key().toStdString();
}

// When `counters` is null, the header is left as the fixture has it.
struct Scenario {
    const char* name;
    std::function<void(Header&)> counters; // the state the header's counters are left in
    std::function<void(Store&)> append;
    const char* expect;                    // in the appended store's description
};

} // namespace

TEST(PstOutlookAppend, EveryNodeOfTheOutlookFileIsKept)
{
    FERRY_REQUIRE_FIXTURE(fixture, "pst/outlook-dist-list.pst");
    const std::vector<Scenario> scenarios = {
        {"folder beside the root-level folders", nullptr,
         [](Store& s) { s.rootFolder().createChild(u"Imported at root"); }, "\n  Imported at root [IPF.Note]"},
        {"folders and messages under the top of the store", nullptr,
         [](Store& s) {
             Folder imported = s.ipmSubtree().findOrCreatePath({u"Imported", u"Mail"});
             psttest::addMail(imported, u"Appended mail", 30000);
             Folder inbox = *s.ipmSubtree().findChild(u"Inbox");
             psttest::addMail(inbox, u"Into Outlook inbox");
             Message m = s.ipmSubtree().findChild(u"Contacts")->createMessage(u"IPM.DistList");
             m.setSubject(u"Appended list");
             m.setNamed(NamedProperty::byId(psetid::Address, 0x8053), PropValue::string(u"Appended list"));
             m.save();
         },
         "IPM.DistList \"Appended list\""},
        // Where Outlook leaves its counters after creating items: the next
        // index is taken.
        {"message counter on an existing message", [](Header& h) { h.rgnid[NidTypeNormalMessage] = 0x10005; },
         [](Store& s) {
             Folder calendar = *s.ipmSubtree().findChild(u"Calendar");
             psttest::addMail(calendar, u"After the counter");
         },
         "IPM.Note \"After the counter\""},
        {"folder counter behind every folder", [](Header& h) { h.rgnid[NidTypeNormalFolder] = 0x400; },
         [](Store& s) {
             Folder behind = s.ipmSubtree().createChild(u"Behind");
             psttest::addMail(behind, u"In behind");
         },
         "IPM.Note \"In behind\""},
    };
    int n = 0;
    for (const Scenario& sc : scenarios) {
        SCOPED_TRACE(sc.name);
        // Both copies get the same header patch, so the untouched original is a baseline with the
        // same counters as the appended file.
        const std::string original = copyOf(fixture, QString("outlook-original-%1.pst").arg(n));
        const std::string appended = copyOf(fixture, QString("outlook-appended-%1.pst").arg(n++));
        if (sc.counters) {
            psttest::patchHeader(original, sc.counters);
            psttest::patchHeader(appended, sc.counters);
        }
        {
            // The store is closed before comparing, so the appended file holds everything the
            // scenario wrote.
            Store s = Store::open(appended);
            sc.append(s);
            s.close();
        }
        expectEveryNodeKept(original, appended);
        const std::string after = psttest::describe(Store::open(appended, false));
        // The description must show the item the scenario added.
        EXPECT_NE(after.find(sc.expect), std::string::npos) << after;
        expectReadpstKeepsItems(original, appended);
    }
}

TEST(PstOutlookAppend, RowsGoWhereTheirIdsBelong)
{
    // Folders and messages whose ids fall below rows a table already holds
    // (as in Outlook's files) are added in id order, and found again.
    const std::string path = psttest::tempPath("low-ids.pst");
    {
        Store s = Store::create(path);
        Folder early = s.ipmSubtree().createChild(u"Early");
        psttest::addMail(early, u"Early mail");
        s.close();
    }
    // High counters make "High" and its mail take ids from 0x5000 and 0x50000 upward.
    psttest::patchHeader(path, [](Header& h) {
        h.rgnid[NidTypeNormalFolder] = 0x5000;
        h.rgnid[NidTypeNormalMessage] = 0x50000;
    });
    {
        Store s = Store::open(path);
        Folder high = s.ipmSubtree().createChild(u"High");
        psttest::addMail(high, u"High mail");
        s.close();
    }
    // The counters are moved back below those ids, so "Low" and the later mails take ids under
    // rows the tables already hold. The EXPECT_LT below confirms that order.
    psttest::patchHeader(path, [](Header& h) {
        h.rgnid[NidTypeNormalFolder] = 0x404;
        h.rgnid[NidTypeNormalMessage] = 0x10000;
    });
    {
        Store s = Store::open(path);
        Folder low = s.ipmSubtree().createChild(u"Low");
        EXPECT_LT(low.nid(), s.ipmSubtree().findChild(u"High")->nid());
        psttest::addMail(low, u"Mail in low");
        Folder high = *s.ipmSubtree().findChild(u"High");
        psttest::addMail(high, u"Low mail");
        for (int i = 0; i < 600; ++i) // past one row index item
            high.createChild(u"Sub " + fromUtf8(std::to_string(i)));
        s.close();
    }
    Store s = Store::open(path, false);
    const std::string all = psttest::describe(s);
    for (const char* name : {"Early", "High", "Low", "High mail", "Low mail", "Mail in low", "Sub 599"})
        EXPECT_NE(all.find(name), std::string::npos) << name << "\n" << all.substr(0, 2000);
    // High holds "High mail" from the second opening and "Low mail" from the third.
    EXPECT_EQ(s.ipmSubtree().findChild(u"High")->messageIds().size(), 2u);
    EXPECT_EQ(s.ipmSubtree().findChild(u"High")->children().size(), 600u);
    if (psttest::haveTool("readpst")) {
        // lspst's listing must name every folder and subject as well.
        const QByteArray list = psttest::run("lspst", {QString::fromStdString(path)});
        for (const char* f : {"Folder \"Early\"", "Folder \"High\"", "Folder \"Low\"", "Subject: Low mail",
                              "Subject: High mail", "Subject: Mail in low"})
            EXPECT_TRUE(list.contains(f)) << f;
    }
}
