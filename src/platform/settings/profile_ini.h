#pragma once
// The text of the profile file, in the INI layout that QSettings::IniFormat
// reads and writes, so that a profile written by earlier versions of the
// programs (through QSettings) reads as it did, and one written here reads in
// QSettings as written. QSettings itself cannot be used: it opens the file by
// its name (a FIFO there never opens, a link leads elsewhere, a device never
// ends), whereas the profile is read as a work file and written by rename.
//
// The layout: "[section]" lines, then "key=value" lines; a key "a/b/c" lies in
// the section "a" as "b\c", a key without "/" in the section "General". Section
// and key names escape every character but letters, digits, "_", "-" and "."
// as %XX or %UXXXX. A value is text (UTF-8 with C escapes, quoted when it holds
// ";", "," or "=" or begins or ends with a blank), "@ByteArray(...)" for
// bytes, "@@..." for text that begins with "@". Lines beginning with ";" are
// comments; a value of several texts separated by unquoted commas is a list.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace ferry {

// A profile file's entries. Reading, setting and writing take time linear in
// the file's size: a key is found through an index, never by a search of the
// entries.
class ProfileIni
{
public:
    // The entries of a profile file's bytes, as QSettings reads them; lines
    // that are no entry are dropped.
    static ProfileIni parse(QByteArrayView bytes);

    // The value of a key ("section/entry", "section/sub/entry"), as QSettings
    // gives it: a string, bytes, a string list or another stored value;
    // nothing when the key is missing. Keys are compared as written.
    std::optional<QVariant> value(const QString &key) const;

    // The value of a key in a profile file's bytes, as parse(bytes).value(key)
    // gives it, with only the entries of the sections that can hold the key
    // read (as QSettings reads only the section of the key asked for).
    static std::optional<QVariant> valueIn(QByteArrayView bytes, const QString &key);

    // Sets a key to text, to an integer (stored as its decimal text) or to
    // bytes; a key that is already there keeps its place, a new one goes
    // after the others of its section.
    void setValue(const QString &key, const QVariant &value);

    // The file's bytes: the sections in the order of their first key, each
    // with its keys in order. Entries read and not set since keep their value
    // text as the file held it.
    QByteArray toBytes() const;

private:
    struct Entry {
        QString key;
        QByteArray value; // as it stands after "=" in the file
    };

    void set(const QString &key, QByteArray value);

    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_positions; // a key's place in m_entries
};

} // namespace ferry
