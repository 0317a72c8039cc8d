// File icons by extension, on a desktop without any icon theme.

#include "wizard/controls/shell_icons.h"

#include "controls_test_util.h"

#include <QIcon>

#include <gtest/gtest.h>

namespace {

class NoIconTheme : public ::testing::Test
{
protected:
    NoIconTheme()
    {
        QIcon::setThemeSearchPaths({});
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(QStringLiteral("ferry-test-none"));
        QIcon::setFallbackThemeName(QStringLiteral("ferry-test-none"));
    }
    CShellIcons shell;
};

} // namespace

TEST_F(NoIconTheme, TheExtensionAloneChoosesTheIcon)
{
    const int pdf = shell.GetFileIconIndex(QStringLiteral("report.pdf"));
    const int text = shell.GetFileIconIndex(QStringLiteral("notes.txt"));
    const int picture = shell.GetFileIconIndex(QStringLiteral("photo.JPG"));
    struct Case {
        const char *name;
        int index;
    };
    const Case cases[] = {
        {"/nowhere/Other Report.PDF", pdf},   // no such file; the case of the extension does not matter
        {"a.b.c.txt", text},
        {"snap.png", picture},
        {"README", 0},                         // no extension: the plain file
        {"data.zzzunknown", 0},                // an extension nobody registered
        {"", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shell.GetFileIconIndex(QString::fromUtf8(c.name)), c.index) << c.name;
    EXPECT_NE(pdf, text);
    EXPECT_NE(pdf, 0);
    EXPECT_NE(picture, text);
    EXPECT_NE(shell.GetFileIconIndex(QStringLiteral("mail.nsf")), 0);

    CImageList *list = shell.GetSystemImageList(1);
    ASSERT_NE(list, nullptr);
    for (int index : {0, pdf, text, picture}) {
        ASSERT_LT(index, list->Count());
        EXPECT_FALSE(list->Icon(index).isNull()) << index;
    }
}
