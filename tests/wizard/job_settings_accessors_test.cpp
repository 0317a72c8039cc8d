/*
 * Checks the job settings accessors through a probe that can snapshot the settings' members by
 * name. A table of setter cases pairs each setter call with the members it must change and, where
 * one exists, a getter that must read the new value back. The first test compares whole snapshots
 * taken before and after each call, so a member changed by mistake shows up. The remaining tests
 * cover rules beyond plain assignment: list setters replace a list rather than add to it, the job
 * and date-range setters fit their lists to a reference length, setting the PST file name clears
 * the source server, and the split size is joined from two 32-bit halves.
 */
#include "job_settings_probe.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// One setter call, every member it must change (all others must keep their
// value), and the getters that must read the new value back.
struct SetterCase {
    const char *name;
    // set calls one setter on a fresh probe. changes maps each member name to the value it must
    // hold afterwards.
    std::function<void(CJobSettings &)> set;
    Snapshot changes;
    // get may be null, and then only the snapshot is checked. got is what get must return.
    std::function<QVariant(const CJobSettings &)> get;
    QVariant got;
};

const QStringList kList{"a\\", "b\\"};
// Its entries differ from kList, so a replaced list can be told apart from the one before it.
const QStringList kOther{"x", "y"};

std::vector<SetterCase> setterCases()
{
    using S = CJobSettings;
    // A member missing from a case's changes must keep its default. So the SetJobList case also
    // proves that m_arrJobPaths is left as it was, and the cases with a null getter are checked
    // through their member alone.
    return {
        {"SetSourcePath", [](S &s) { s.SetSourcePath("C:/mail/ann.nsf"); },
         {{"m_strSourcePath", "C:/mail/ann.nsf"}},
         [](const S &s) { return QVariant(s.GetSourcePath()); }, "C:/mail/ann.nsf"},
        {"SetSourceServer", [](S &s) { s.SetSourceServer("Mail01/Corp"); },
         {{"m_strSourceServer", "Mail01/Corp"}},
         [](const S &s) { return QVariant(s.GetSourceServer()); }, "Mail01/Corp"},
        {"SetNsfPath", [](S &s) { s.SetNsfPath("mail/bo.nsf"); }, {{"m_strNsfPath", "mail/bo.nsf"}},
         [](const S &s) { return QVariant(s.GetNsfPath()); }, "mail/bo.nsf"},
        {"SetSourceMode", [](S &s) { s.SetSourceMode(2); }, {{"m_nSourceMode", 2}},
         [](const S &s) { return QVariant(s.GetSourceMode()); }, 2},
        {"SetAdvancedMode", [](S &s) { s.SetAdvancedMode(1); }, {{"m_bAdvancedMode", 1}},
         [](const S &s) { return QVariant(s.IsAdvancedMode()); }, 1},
        {"SetTargetKind", [](S &s) { s.SetTargetKind(3); }, {{"m_nTargetKind", 3}},
         [](const S &s) { return QVariant(s.GetTargetKind()); }, 3},
        {"SetMultipleSources", [](S &s) { s.SetMultipleSources(0); }, {{"m_bMultipleSources", 0}},
         [](const S &s) { return QVariant(s.m_bMultipleSources); }, 0},
        {"SetMappedSourceFiles", [](S &s) { s.SetMappedSourceFiles(kList); }, {{"m_arrMappedSources", kList}},
         [](const S &s) { return QVariant(*s.GetMappedSources()); }, kList},
        {"SetMappedFileServers", [](S &s) { s.SetMappedFileServers(kList); }, {{"m_arrMappedServers", kList}},
         [](const S &s) { return QVariant(*s.GetMappedServers()); }, kList},
        {"SetMappedTargets", [](S &s) { s.SetMappedTargets(kList); }, {{"m_arrMappedTargets", kList}},
         [](const S &s) { return QVariant(*s.GetMappedTargets()); }, kList},
        // The paths go in through SetJobPaths, not here.
        {"SetJobList", [](S &s) { s.SetJobList({"p1", "p2"}, {"pst", "ES"}, {"D:/pst", "srv\\u\\pw"}); },
         {{"m_arrJobTypes", QStringList{"pst", "ES"}}, {"m_arrJobLocations", QStringList{"D:/pst", "srv\\u\\pw"}}},
         [](const S &s) { return QVariant(*s.GetJobTypes() + *s.GetJobLocations()); },
         QStringList{"pst", "ES", "D:/pst", "srv\\u\\pw"}},
        {"SetJobPaths", [](S &s) { s.SetJobPaths(kList); }, {{"m_arrJobPaths", kList}},
         [](const S &s) { return QVariant(*s.GetJobPaths()); }, kList},
        {"SetJobServers", [](S &s) { s.SetJobServers(kList); }, {{"m_arrJobServers", kList}},
         [](const S &s) { return QVariant(*s.GetJobServers()); }, kList},
        {"SetJobServersGiven", [](S &s) { s.SetJobServersGiven(1); }, {{"m_bJobServersGiven", 1}},
         [](const S &s) { return QVariant(s.HasJobServers()); }, 1},
        {"SetSaveFolders", [](S &s) { s.SetSaveFolders(kList); }, {{"m_arrSaveFolders", kList}},
         [](const S &s) { return QVariant(*s.GetSaveFolders()); }, kList},
        {"SetJobLocation", [](S &s) { s.SetJobLocation("ann@corp.org"); }, {{"m_strJobLocation", "ann@corp.org"}},
         nullptr, {}},
        {"SetSaveLocation", [](S &s) { s.SetSaveLocation("D:/pst"); }, {{"m_strSaveLocation", "D:/pst"}},
         [](const S &s) { return QVariant(s.GetSaveLocation()); }, "D:/pst"},
        {"SetPstFolder", [](S &s) { s.SetPstFolder("D:/out"); }, {{"m_strPstFolder", "D:/out"}},
         [](const S &s) { return QVariant(s.GetPstFolder()); }, "D:/out"},
        {"SetPstFileName", [](S &s) { s.SetPstFileName("ann"); }, {{"m_strPstFileName", "ann"}},
         [](const S &s) { return QVariant(s.GetPstFileName()); }, "ann"},
        // 5 GiB: the high half and a low half with its top bit set.
        {"SetPstSplitSize", [](S &s) { s.SetPstSplitSize(0x80000000u, 1u); },
         {{"m_nPstSplitSize", qint64(0x180000000LL)}},
         [](const S &s) { return QVariant(s.GetPstSplitSize()); }, qint64(0x180000000LL)},
        {"SetExchangeServer", [](S &s) { s.SetExchangeServer("exch01"); }, {{"m_strExchServer", "exch01"}},
         [](const S &s) { return QVariant(s.GetExchangeServer()); }, "exch01"},
        {"SetExchangeUser", [](S &s) { s.SetExchangeUser("corp\\ann"); }, {{"m_strExchUser", "corp\\ann"}},
         [](const S &s) { return QVariant(s.GetExchangeUser()); }, "corp\\ann"},
        {"SetExchangePassword", [](S &s) { s.SetExchangePassword("pw1"); }, {{"m_strExchPassword", "pw1"}},
         [](const S &s) { return QVariant(s.GetExchangePassword()); }, "pw1"},
        {"SetO365Credentials", [](S &s) { s.SetO365Credentials("ann@corp.org", "pw2"); },
         {{"m_strO365User", "ann@corp.org"}, {"m_strO365Password", "pw2"}},
         [](const S &s) { return QVariant(QStringList{s.GetO365User(), s.GetO365Password()}); },
         QStringList{"ann@corp.org", "pw2"}},
        {"SetExistingProfile", [](S &s) { s.SetExistingProfile("Outlook"); }, {{"m_strExistingProfile", "Outlook"}},
         [](const S &s) { return QVariant(s.m_strExistingProfile); }, "Outlook"},
        {"SetDateRanges", [](S &s) { s.SetDateRanges({"1/2/2019", "3/4/2020"}, {"1/31/2019", "12/31/2020"}); },
         {{"m_arrRangeStartDates", QStringList{"1/2/2019", "3/4/2020"}},
          {"m_arrRangeEndDates", QStringList{"1/31/2019", "12/31/2020"}}},
         [](const S &s) { return QVariant(*s.GetRangeStartDates() + *s.GetRangeEndDates()); },
         QStringList{"1/2/2019", "3/4/2020", "1/31/2019", "12/31/2020"}},
        {"SetSaveMails", [](S &s) { s.SetSaveMails(1); }, {{"m_bSaveMails", 1}},
         [](const S &s) { return QVariant(s.IsSaveMails()); }, 1},
        {"SetSaveContacts", [](S &s) { s.SetSaveContacts(1); }, {{"m_bSaveContacts", 1}},
         [](const S &s) { return QVariant(s.IsSaveContacts()); }, 1},
        {"SetSaveCalendars", [](S &s) { s.SetSaveCalendars(1); }, {{"m_bSaveCalendars", 1}},
         [](const S &s) { return QVariant(s.IsSaveCalendars()); }, 1},
        {"SetSaveTasks", [](S &s) { s.SetSaveTasks(1); }, {{"m_bSaveTasks", 1}},
         [](const S &s) { return QVariant(s.IsSaveTasks()); }, 1},
        // Distinct values show that each argument lands in its own flag.
        {"SetFolderFilters", [](S &s) { s.SetFolderFilters(1, 2, 3, 4); },
         {{"m_bSkipAllFolder", 1}, {"m_bSkipSentFolder", 2}, {"m_bSkipDeletedFolder", 3}, {"m_bSkipHiddenFolders", 4}},
         [](const S &s) {
             // The flags hold 2, 3 and 4 unchanged, so they are kept as integers and not narrowed
             // to bools.
             return QVariant(QVariantList{s.IsSkipAllFolder(), s.IsSkipSentFolder(), s.IsSkipDeletedFolder(),
                                          s.IsSkipHiddenFolders()});
         },
         QVariantList{1, 2, 3, 4}},
        {"SetExcludeFolders", [](S &s) { s.SetExcludeFolders("Drafts,Trash"); }, {{"m_strExcludeFolders", "Drafts,Trash"}},
         [](const S &s) { return QVariant(s.GetExcludeFolders()); }, "Drafts,Trash"},
        {"SetIncludeFolders", [](S &s) { s.SetIncludeFolders("Inbox"); }, {{"m_strIncludeFolders", "Inbox"}},
         [](const S &s) { return QVariant(s.GetIncludeFolders()); }, "Inbox"},
        {"SetShowViewFolders", [](S &s) { s.SetShowViewFolders(2); }, {{"m_nShowViewFolders", 2}}, nullptr, {}},
        {"SetSavingMode", [](S &s) { s.SetSavingMode(3); }, {{"m_nSavingMode", 3}},
         [](const S &s) { return QVariant(s.GetSavingMode()); }, 3},
        {"SetMarkUnread", [](S &s) { s.SetMarkUnread(1); }, {{"m_bMarkUnread", 1}}, nullptr, {}},
        {"SetNoDuplicates", [](S &s) { s.SetNoDuplicates(0); }, {{"m_bNoDuplicates", 0}},
         [](const S &s) { return QVariant(s.m_bNoDuplicates); }, 0},
    };
}

} // namespace

TEST(JobSettings, EachSetterChangesItsOwnMembersOnly)
{
    for (const SetterCase &c : setterCases()) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh probe, so its defaults are the baseline.
        JobSettingsProbe settings;
        const Snapshot before = settings.snapshot();
        c.set(settings);
        const Snapshot after = settings.snapshot();
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            // The expected value is the case's value for a listed member and the earlier value
            // otherwise. For SetO365Credentials only the user and the password may differ. Keys
            // that appear only in the later snapshot are not compared.
            EXPECT_EQ(after.value(it.key()), c.changes.value(it.key(), it.value()));
        }
        if (c.get) {
            EXPECT_EQ(c.get(settings), c.got);
        }
    }
}

TEST(JobSettings, ListSettersReplaceTheWholeList)
{
    JobSettingsProbe settings;
    // The longer lists are set first, so a setter that added to its list would leave four entries
    // where two are expected.
    settings.SetMappedTargets(kList + kOther);
    settings.SetSaveFolders(kList + kOther);
    settings.SetDateRanges(kList + kOther, kOther + kList);
    settings.SetJobList(kList + kOther, kList + kOther, kList + kOther);
    settings.SetMappedTargets(kOther);
    settings.SetSaveFolders({});
    settings.SetDateRanges({}, {});
    // Paths, types and locations have two entries each, so no padding or cutting takes place;
    // types then equal kList and locations equal kOther.
    settings.SetJobList(kOther, kList, kOther);
    EXPECT_EQ(*settings.GetMappedTargets(), kOther);
    EXPECT_TRUE(settings.GetSaveFolders()->isEmpty());
    EXPECT_TRUE(settings.GetRangeStartDates()->isEmpty());
    EXPECT_TRUE(settings.GetRangeEndDates()->isEmpty());
    EXPECT_EQ(*settings.GetJobTypes(), kList);
    EXPECT_EQ(*settings.GetJobLocations(), kOther);
}

TEST(JobSettings, PstFileNameEmptiesTheSourceServer)
{
    CJobSettings settings;
    settings.SetSourceServer("Mail01/Corp");
    // Setting the PST file name empties the source server.
    settings.SetPstFileName("ann");
    EXPECT_EQ(settings.GetSourceServer(), QString());
    // The saving run sets the server after the file name, and it stays.
    settings.SetSourceServer("Mail02/Corp");
    settings.SetPstFolder("D:/out");
    EXPECT_EQ(settings.GetSourceServer(), "Mail02/Corp");
}

TEST(JobSettings, JobListGivesEveryPathATypeAndALocation)
{
    CJobSettings settings;
    // Types and locations are padded with empty strings to the number of paths: 1 type becomes 3
    // and 2 locations become 3.
    settings.SetJobList({"a.nsf", "b.nsf", "c.nsf"}, {"pst"}, {"D:/pst", "srv\\u\\pw"});
    EXPECT_EQ(*settings.GetJobTypes(), (QStringList{"pst", "", ""}));
    EXPECT_EQ(*settings.GetJobLocations(), (QStringList{"D:/pst", "srv\\u\\pw", ""}));
    // Entries beyond the last path are not part of the job.
    settings.SetJobList({"a.nsf"}, {"pst", "ES"}, {"D:/pst", "srv"});
    EXPECT_EQ(*settings.GetJobTypes(), QStringList{"pst"});
    EXPECT_EQ(*settings.GetJobLocations(), QStringList{"D:/pst"});
}

TEST(JobSettings, DateRangesKeepOnlyCompleteRanges)
{
    CJobSettings settings;
    // Both lists are cut to the shorter one: 3 starts and 2 ends keep 2 of each, and the lone
    // start at 543 keeps 1 of each.
    settings.SetDateRanges({"1/1/2019", "1/1/2020", "1/1/2021"}, {"6/30/2019", "6/30/2020"});
    EXPECT_EQ(*settings.GetRangeStartDates(), (QStringList{"1/1/2019", "1/1/2020"}));
    EXPECT_EQ(*settings.GetRangeEndDates(), (QStringList{"6/30/2019", "6/30/2020"}));
    settings.SetDateRanges({"1/1/2019"}, {"6/30/2019", "6/30/2020"});
    EXPECT_EQ(*settings.GetRangeStartDates(), QStringList{"1/1/2019"});
    EXPECT_EQ(*settings.GetRangeEndDates(), QStringList{"6/30/2019"});
}

TEST(JobSettings, SplitSizeJoinsItsHalvesWithoutSignExtension)
{
    CJobSettings settings;
    // The first argument is the low half. 0xFFFFFFFF must come out as 4294967295 and not as -1.
    settings.SetPstSplitSize(0xFFFFFFFFu, 0u);
    EXPECT_EQ(settings.GetPstSplitSize(), qint64(0xFFFFFFFFLL));
    settings.SetPstSplitSize(0u, 0u);
    EXPECT_EQ(settings.GetPstSplitSize(), 0);
    // The halves join as 2·2^32 + 1 = 0x200000001, which shows that the second argument is the
    // high half.
    settings.SetPstSplitSize(1u, 2u);
    EXPECT_EQ(settings.GetPstSplitSize(), qint64(0x200000001LL));
}
