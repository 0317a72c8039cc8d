#pragma once

// The three directory helper programs and the files through which the wizard
// and they talk. The helpers lie in the program folder beside the wizard. Their
// answer and request files are the user's own: "Temp_GetTarObjList.txt" and
// "USERQarnetOffice365.txt" lie in the per-user data folder, "ADMailbox.dat" in
// the private temporary folder. The wizard and the helpers compute these paths
// the same way (platform/folders), so neither names a path to the other.
//
// Credentials never travel on a command line: the wizard writes the argument
// string of FerryDirList and the parameter text of QarnetExchMailbox to the
// helper's standard input as UTF-8, in the layout the command line would have
// had; the Office 365 credentials travel in the request file, which is private
// to the user and deleted after each run.

#include <QByteArray>
#include <QString>

inline const QString kDirListProgramName = QStringLiteral("FerryDirList");
inline const QString kMailboxListerProgramName = QStringLiteral("QarnetExchMailbox");
inline const QString kExchShellProgramName = QStringLiteral("FerryExchShell");

inline const QString kDirListAnswerFileName = QStringLiteral("Temp_GetTarObjList.txt");
inline const QString kMailboxAnswerFileName = QStringLiteral("ADMailbox.dat");
inline const QString kExchShellFileName = QStringLiteral("USERQarnetOffice365.txt");

// A helper file's full path, or why it has none.
struct HelperFilePath {
    QString path;
    QString error; // a message for the user when path is empty

    bool ok() const { return !path.isEmpty(); }
};

HelperFilePath DirListAnswerPath();
HelperFilePath MailboxAnswerPath();
// The Office 365 request and answer file. A helper is handed the file's name
// alone: anything but a plain file name (no folder, not "." or "..") is refused.
HelperFilePath ExchShellFilePath(const QString &fileName = kExchShellFileName);

// Creates the file afresh, readable and writable by the user alone, and writes
// the bytes; an older file of that name (or a symbolic link) is removed first.
// On failure returns false with *error set.
bool WritePrivateFile(const QString &path, QByteArrayView bytes, QString *error);

// Removes a file; true when it is gone (also when it never existed).
bool RemoveHelperFile(const QString &path, QString *error);
