/*
 * Runs the launcher once. The arguments are joined into the command line and parsed into tokens,
 * the password is read from standard input when its token is empty, and the engine is started. The
 * password is wiped right afterwards, and the outcome decides whether the error file is removed or
 * written.
 */
#include "runas/create_process_function_app.h"

#include "platform/folders/program_folder.h"
#include "platform/outlook/credentials.h"
#include "runas/create_user_process.h"
#include "runas/launcher_error_file.h"
#include "runas/password_input.h"
#include "shared/work_files.h"

#include <cstdio>
#include <unistd.h>

namespace {

void reportOnStandardError(const QString &message)
{
    std::fprintf(stderr, "Ferryrun: %s\n", qPrintable(message));
}

} // namespace

CCreateProcessFunctionApp::~CCreateProcessFunctionApp()
{
    outlook::wipeSecret(m_strPassword);
    outlook::wipeSecret(m_strCommandLine);
}

int CCreateProcessFunctionApp::InitInstance(const QStringList &arguments)
{
    m_strCommandLine = arguments.join(u' ');
    QString error;
    int exitCode = EngineStarted;
    // Because of short-circuiting, standard input is read only after the tokens parse and only
    // when the password token was empty, so a bad command line never consumes input.
    if (!ParseLauncherArguments(&error)
        || (m_strPassword.isEmpty() && !runas::readPasswordLine(STDIN_FILENO, kMaxTokenLength, &m_strPassword, &error)))
        exitCode = BadCommandLine;
    else if (!LaunchEngine(&error))
        exitCode = EngineNotStarted;
    outlook::wipeSecret(m_strPassword);

    QString fileError;
    if (exitCode == EngineStarted) {
        if (!runas::removeLauncherError(&fileError))
            reportOnStandardError(fileError);
        return exitCode;
    }
    // The reason always goes to standard error first, so a caller still sees it when there is no
    // qTemp folder and the file write is skipped.
    reportOnStandardError(error);
    if (!runas::writeLauncherError(error, &fileError))
        reportOnStandardError(fileError);
    return exitCode;
}

bool CCreateProcessFunctionApp::LaunchEngine(QString *error)
{
    const QString enginePath = ferry::programFolder() + shared::kEngineProgramName.toString();
    return CFenraCreatUserProcess().CreateUserProcess(m_strUserName, m_strDomain, m_strPassword, enginePath,
                                                      m_strEngineArguments, error);
}
