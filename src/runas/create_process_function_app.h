#pragma once

// CCreateProcessFunctionApp: the run-as launcher Ferryrun. It reads four tokens
// from its command line (user name, password, domain, reserved) and starts the
// engine program Ferrypost of its own folder with the rest of the command line,
// handing it the user name, password and domain as its network credentials
// (create_user_process.h). It has no window and ends as soon as the engine has
// been started.
//
// Command line: the program's arguments joined by one blank each (so a caller
// may pass the whole text as one argument or in pieces), which must read
//
//   <user name><password><domain><reserved>engine command line
//
// - Each token is the text between "<" and the next single ">"; inside a token a
//   doubled ">>" stands for one ">", and "<" stands for itself. So no value can
//   end its token early and move the others: a caller writes every ">" of a
//   value twice.
// - Only blanks may stand before and between the tokens. Any other text there
//   (an undoubled ">" in a value leaves some) fails the run instead of being
//   skipped.
// - The user name must not be empty; every token holds at most
//   kMaxTokenLength characters.
// - An empty password token means the password comes from standard input: its
//   first line (up to LF, a CR before it dropped; an empty input gives an empty
//   password). A caller that uses it keeps the password out of the process list.
// - The engine command line is the rest after the fourth token, passed on
//   unchanged (leading blanks included) as the engine's one argument. It must
//   hold "<GUID>", from which the engine takes its window title; without it the
//   engine would end at once, so the launcher fails instead.
//
// Exit code (ExitCode): 0 when the engine has been started; otherwise non-zero,
// and the reason goes to standard error and, when the "qTemp" folder of the
// per-user data folder exists, to its "ErrorInExchange.txt"
// (launcher_error_file.h). A run that starts the engine removes an error file
// left by an earlier failure.

#include <QString>
#include <QStringList>

class CCreateProcessFunctionApp
{
public:
    enum ExitCode {
        EngineStarted = 0,
        BadCommandLine = 1, // the tokens or the password input cannot be used
        EngineNotStarted = 2,
    };

    static constexpr qsizetype kMaxTokenLength = 1999;

    CCreateProcessFunctionApp() = default;
    // Wipes the password and the command line that may hold it.
    ~CCreateProcessFunctionApp();
    CCreateProcessFunctionApp(const CCreateProcessFunctionApp &) = delete;
    CCreateProcessFunctionApp &operator=(const CCreateProcessFunctionApp &) = delete;

    // The whole run: the command line from the program's arguments (without the
    // program's own path), the tokens, the password from standard input when
    // its token is empty, the engine start, the error file. Returns the exit code.
    int InitInstance(const QStringList &arguments);

    // Fills the five token members from m_strCommandLine as described above;
    // false with the reason when the command line does not have that form.
    bool ParseLauncherArguments(QString *error);

    // Starts the engine of the program folder with the credentials and the
    // engine command line; false with the reason when it was not started.
    bool LaunchEngine(QString *error);

    QString m_strCommandLine;
    QString m_strUserName;
    QString m_strPassword;
    QString m_strDomain;
    QString m_strReserved; // read and never used
    QString m_strEngineArguments;
};
