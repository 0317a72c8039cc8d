// Reading the four tokens of the launcher's command line.
#include "runas/create_process_function_app.h"

#include "shared/work_files.h"

#include <utility>

namespace {

// Indexed by the loop's token number, in the same order as the members array in
// ParseLauncherArguments.
const char *const kTokenNames[] = {"user name", "password", "domain", "reserved"};

QString tokenName(int token)
{
    return QString::fromLatin1(kTokenNames[token]);
}

QString formHint()
{
    return QStringLiteral("Ferryrun's command line must begin with <user name><password><domain><reserved>, "
                          "separated by blanks only, with every \">\" inside a token written as \">>\".");
}

} // namespace

bool CCreateProcessFunctionApp::ParseLauncherArguments(QString *error)
{
    QString *const members[] = {&m_strUserName, &m_strPassword, &m_strDomain, &m_strReserved};
    const QString &line = m_strCommandLine;
    qsizetype pos = 0;
    // Each pass skips blanks, requires '<', then copies characters up to the first '>' not
    // followed by another one; for example "<a>>b> <c>" gives "a>b" for this token and leaves pos
    // at the blank.
    for (int token = 0; token < 4; ++token) {
        while (pos < line.size() && line[pos].isSpace())
            ++pos;
        if (pos == line.size()) {
            *error = QStringLiteral("The %1 token is missing. %2").arg(tokenName(token), formHint());
            return false;
        }
        if (line[pos] != u'<') {
            *error = QStringLiteral("Text stands before the %1 token. %2").arg(tokenName(token), formHint());
            return false;
        }
        ++pos;
        QString value;
        for (;;) {
            if (pos == line.size()) {
                *error = QStringLiteral("The %1 token has no closing \">\". %2").arg(tokenName(token), formHint());
                return false;
            }
            const QChar c = line[pos++];
            if (c != u'>') {
                value.append(c);
            } else if (pos < line.size() && line[pos] == u'>') {
                value.append(c);
                ++pos;
            } else {
                break;
            }
        }
        // The length is measured after unescaping, so each ">>" counts as one character.
        if (value.size() > kMaxTokenLength) {
            *error = QStringLiteral("The %1 token of Ferryrun's command line is longer than %2 characters.")
                         .arg(tokenName(token))
                         .arg(kMaxTokenLength);
            return false;
        }
        *members[token] = std::move(value);
    }
    // Taken whole, leading blanks included; it may be empty here and is then refused by the title
    // check below.
    m_strEngineArguments = line.mid(pos);
    // Checked only after all four tokens, so form errors are reported first; an empty password,
    // domain or reserved token is allowed.
    if (m_strUserName.isEmpty()) {
        *error = QStringLiteral("The user name token of Ferryrun's command line is empty.");
        return false;
    }
    if (!m_strEngineArguments.contains(shared::kEngineTitlePrefix)) {
        *error = QStringLiteral("The engine's command line after the four tokens of Ferryrun's command line holds no "
                                "\"%1\".")
                     .arg(shared::kEngineTitlePrefix.toString());
        return false;
    }
    return true;
}
