/*
 * Checks that newGuidString() gives braced, upper-case version-4 GUID text with a variant digit of
 * 8, 9, A or B, and that 100 calls give 100 distinct strings.
 */
#include "platform/guid/guid.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

TEST(Guid, UpperCaseBracedTextAndNewEachTime)
{
    static const QRegularExpression form(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}$"));
    QSet<QString> seen;
    for (int i = 0; i < 100; ++i) {
        const QString guid = ferry::newGuidString();
        EXPECT_TRUE(form.match(guid).hasMatch()) << guid.toStdString();
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 100);
}
