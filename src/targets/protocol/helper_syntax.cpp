/*
 * Holds the texts of each helper layout in static lists, built once on first use, and tests a
 * value against them by case-sensitive substring search.
 */
#include "targets/protocol/helper_syntax.h"

#include "targets/protocol/dir_list_protocol.h"
#include "targets/protocol/mailbox_directory.h"

namespace {

const QString kCarriageReturn = QStringLiteral("\r");
const QString kLineFeed = QStringLiteral("\n");

} // namespace

const QStringList &DirListSyntax()
{
    // CR and LF are separate entries, so a lone CR or a lone LF counts, not only the pair.
    static const QStringList syntax = {kCarriageReturn, kLineFeed, kTreeTag};
    return syntax;
}

const QStringList &ExchShellAnswerSyntax()
{
    static const QStringList syntax = {kCarriageReturn, kLineFeed, QStringLiteral("<<"), QStringLiteral(">>")};
    return syntax;
}

const QStringList &MailboxAnswerSyntax()
{
    static const QStringList syntax = {kCarriageReturn, kLineFeed, kUserDnTag, kServerNameTag,
                                       kMailboxDnTag,   kEmailTag, kAccountNameTag};
    return syntax;
}

bool HoldsSyntax(const QString &text, const QStringList &syntax)
{
    // The search stops at the first part found.
    for (const QString &part : syntax)
        if (text.contains(part))
            return true;
    return false;
}

bool HoldsHelperSyntax(const QString &text)
{
    // No list holds an empty string, so an empty text matches none of them.
    return HoldsSyntax(text, DirListSyntax()) || HoldsSyntax(text, ExchShellAnswerSyntax())
        || HoldsSyntax(text, MailboxAnswerSyntax());
}
