#pragma once
// The application profile of the current user: what the Windows programs kept in
// the registry under HKEY_CURRENT_USER\Software\Local AppWizard-Generated
// Applications\Ferrymail and reached through CWinApp::GetProfileInt,
// GetProfileString, WriteProfileInt and WriteProfileString.
//
// Here it is an INI file at the user's configuration location
// ($XDG_CONFIG_HOME, default ~/.config):
//   "Local AppWizard-Generated Applications/Ferrymail.ini",
// in the layout of QSettings::IniFormat (profile_ini.h). Another process of
// the user can put anything under that name, so the file is read as a work
// file (platform/folders/work_file.h): a link, a FIFO, a device, a file of
// several links or of more than 16 MiB is refused without waiting or reading
// on. A profile that cannot be read is told to the user once (a message box
// that names the file and the reason) and the program goes on with its
// defaults. A write reads the profile the same way and puts the whole new
// file in place by rename (replaced_work_file.h): what stood under the name is
// replaced, never written through; a file that is there but cannot be read
// (no permission, or more than 16 MiB) is left as it is and the write fails.
// The profile's folder and any missing folder above it are made private
// (0700) whatever the umask.
// The semantics are those of the Windows calls:
//  - a value is addressed by section and entry; a missing value (or an integer
//    entry that holds no integer) gives the caller's default;
//  - every write reaches the file at once and reports whether it did (and,
//    when asked, why not);
//  - a write never takes the profile past the bound it is read with: it is
//    refused, the file left as it was;
//  - names keep their spelling (spaces and case, e.g. "My Section",
//    "CDlgAdvancesETTINGS"); names are compared as written.
// A backslash in a section names a sub-section, as it named a sub-key in the
// registry ("splt\init_v"). A "/" in a section, or a "/" or backslash in an
// entry, would silently name another place in the file: such names are refused
// (reads give the default, writes fail). Empty names are refused as well.

#include <QByteArray>
#include <QString>

namespace ferry {

int GetProfileInt(const QString &section, const QString &entry, int defaultValue);
QString GetProfileString(const QString &section, const QString &entry, const QString &defaultValue = QString());
// A write that fails gives its reason in *error, for the user, when asked.
bool WriteProfileInt(const QString &section, const QString &entry, int value, QString *error = nullptr);
bool WriteProfileString(const QString &section, const QString &entry, const QString &value, QString *error = nullptr);
// Bytes (GetProfileBinary/WriteProfileBinary): a missing value gives empty bytes.
QByteArray GetProfileBinary(const QString &section, const QString &entry);
bool WriteProfileBinary(const QString &section, const QString &entry, const QByteArray &value, QString *error = nullptr);

} // namespace ferry
