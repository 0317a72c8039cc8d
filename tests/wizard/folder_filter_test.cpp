// Which folders a saving run keeps: the four switches, then the exclude list
// or, when that is empty, the include list, compared on the mapped names.

#include "wizard/folder_filter.h"
#include "wizard/job_settings.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

TEST(FolderFilter, MappedNamesOfSystemAndOwnFolders)
{
    const struct {
        const char *path;
        const char *name;
    } cases[] = {
        {"($Inbox)\\", "Inbox\\"},
        {"($inbox)\\", "Inbox\\"},
        {"($Meetings)\\", "Calendar\\"},
        {"($JunkMail)\\", "Junk Mails\\"},
        {"($Follow-Up)\\", "Follow Up\\"},
        // Any other path is upper-cased and gets one more separator.
        {"Projects\\Old\\", "PROJECTS\\OLD\\\\"},
        {"($Inbox)\\Old\\", "($INBOX)\\OLD\\\\"},
        {"(My Contacts)\\", "(MY CONTACTS)\\\\"},
        {"", "\\"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MapFolderName(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

TEST(FolderFilter, TheCasesThatDecideAFoldersFate)
{
    struct Switches {
        int all = 0, sent = 0, deleted = 0, hidden = 0;
    };
    const struct {
        const char *name;
        Switches switches;
        const char *exclude;
        const char *include;
        const char *path;
        bool saved;
    } cases[] = {
        {"the tree's root", {}, "", "", "", false},
        {"no filter", {}, "", "", "Projects\\", true},
        // Hidden folders: a path in brackets unless it is a known system folder.
        {"hidden: known system folder", {0, 0, 0, 1}, "", "", "($Inbox)\\", true},
        {"hidden: own folder in brackets", {0, 0, 0, 1}, "", "", "(Private)\\", false},
        {"hidden: below a system folder", {0, 0, 0, 1}, "", "", "($Inbox)\\Old\\", false},
        {"hidden: brackets further down", {0, 0, 0, 1}, "", "", "Projects\\(Old)\\", true},
        {"hidden switch off", {}, "", "", "(Private)\\", true},
        // The three folder switches look anywhere in the path.
        {"All", {1, 0, 0, 0}, "", "", "($All)\\", false},
        {"All switch off", {}, "", "", "($All)\\", true},
        {"Sent", {0, 1, 0, 0}, "", "", "($Sent)\\", false},
        {"Sent below another folder", {0, 1, 0, 0}, "", "", "Archive\\($Sent)\\", false},
        {"Deleted", {0, 0, 1, 0}, "", "", "($Trash)\\", false},
        {"switches leave other folders", {1, 1, 1, 1}, "", "", "Projects\\", true},
        // A switch decides before the lists.
        {"switch before include", {0, 1, 0, 0}, "", "Sent", "($Sent)\\", false},
        // Exclude: a top-level name takes its subfolders along, a path only itself.
        {"exclude by mapped name", {}, "Inbox", "", "($Inbox)\\", false},
        {"exclude ignores case", {}, "projects", "", "Projects\\", false},
        {"exclude takes subfolders", {}, "Projects", "", "Projects\\Old\\", false},
        {"exclude a subfolder", {}, "Projects\\Old", "", "Projects\\Old\\", false},
        {"exclude a subfolder only", {}, "Projects\\Old", "", "Projects\\", true},
        {"exclude one of several", {}, "Drafts,Projects", "", "Projects\\", false},
        {"exclude without a match", {}, "Drafts,Projects", "", "Personal\\", true},
        {"exclude entries are not trimmed", {}, "Drafts, Projects", "", "Projects\\", true},
        {"exclude wins over include", {}, "Drafts", "Projects", "Personal\\", true},
        // Include: only the folders named, not their subfolders.
        {"include by mapped name", {}, "", "Inbox", "($Inbox)\\", true},
        {"include names it", {}, "", "Drafts,Projects", "Projects\\", true},
        {"include leaves others out", {}, "", "Projects", "Personal\\", false},
        {"include not the subfolders", {}, "", "Projects", "Projects\\Old\\", false},
        {"include a subfolder", {}, "", "Projects\\Old", "Projects\\Old\\", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CJobSettings settings;
        settings.SetFolderFilters(c.switches.all, c.switches.sent, c.switches.deleted, c.switches.hidden);
        settings.SetExcludeFolders(QString::fromUtf8(c.exclude));
        settings.SetIncludeFolders(QString::fromUtf8(c.include));
        EXPECT_EQ(ShouldSaveFolder(settings, QString::fromUtf8(c.path)), c.saved);
    }
}
