/*
 * Maps a file name to an index in one image list shared by the whole process, built on first use
 * by a function-local static. GetFileIconIndex takes the name's extension, asks the MIME database
 * by extension alone, and prefers a theme icon for the type's specific and then generic icon name;
 * otherwise OwnIconFor picks one of the program's own strip icons by substrings of the MIME name.
 * indexByKey remembers each icon added, under "theme:<name>" or "own:<number>", so every distinct
 * icon enters the list once and later calls reuse its index. Index 0, the plain file, is added in
 * the constructor.
 */
#include "wizard/controls/shell_icons.h"

#include "wizard/controls/bitmaps.h"

#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

#include <functional>

namespace {

// The program's own file icons, in the order of art/file-icons.png.
enum OwnIcon : int {
    OwnFile, OwnText, OwnDocument, OwnSpreadsheet, OwnPresentation, OwnPdf, OwnImage, OwnAudio, OwnVideo,
    OwnArchive, OwnWebPage, OwnMail, OwnProgram, OwnCalendar, OwnContact, OwnNotesDatabase,
};

// True at the first part found anywhere in name as a case-sensitive substring;
// "application/vnd.ms-excel" matches "ms-excel".
bool NameHasAny(const QString &name, std::initializer_list<const char *> parts)
{
    for (const char *part : parts)
        if (name.contains(QLatin1String(part)))
            return true;
    return false;
}

// The tests run in order and the first hit wins, so a name fitting several families takes the
// earlier one: "text/csv" gives OwnSpreadsheet and an "html" name gives OwnWebPage before the
// "text/" test is reached.
OwnIcon OwnIconFor(const QMimeType &type)
{
    const QString name = type.name();
    if (NameHasAny(name, {"spreadsheet", "ms-excel", "text/csv"}))
        return OwnSpreadsheet;
    if (NameHasAny(name, {"presentation", "ms-powerpoint"}))
        return OwnPresentation;
    if (NameHasAny(name, {"msword", "wordprocessing", "opendocument.text", "application/rtf", "text/rtf"}))
        return OwnDocument;
    if (name == QLatin1String("application/pdf"))
        return OwnPdf;
    if (NameHasAny(name, {"html", "xhtml"}))
        return OwnWebPage;
    if (NameHasAny(name, {"message/", "ms-outlook"}))
        return OwnMail;
    if (name == QLatin1String("text/calendar"))
        return OwnCalendar;
    if (NameHasAny(name, {"vcard"}))
        return OwnContact;
    if (name.startsWith(QLatin1String("image/")))
        return OwnImage;
    if (name.startsWith(QLatin1String("audio/")))
        return OwnAudio;
    if (name.startsWith(QLatin1String("video/")))
        return OwnVideo;
    if (NameHasAny(name, {"zip", "x-tar", "x-7z", "rar", "gzip", "bzip", "x-xz", "compress", "java-archive"}))
        return OwnArchive;
    if (NameHasAny(name, {"executable", "msdownload", "x-msi", "x-sharedlib"}))
        return OwnProgram;
    // inherits also catches types outside "text/" that derive from text/plain.
    if (name.startsWith(QLatin1String("text/")) || type.inherits(QStringLiteral("text/plain")))
        return OwnText;
    return OwnFile;
}

struct SystemIcons {
    SystemIcons()
    {
        // The strip is split into ownIcons in OwnIcon order; value() on an index the strip lacks
        // gives a null QIcon instead of failing.
        ownIcons = ferry::controls::IconStrip(QStringLiteral(":/ferry/art/file-icons.png"));
        // Index 0: the plain file.
        indexByKey.insert(QStringLiteral("own:0"), list.Add(ownIcons.value(OwnFile)));
    }

    // make runs only on the first miss for a key, so each icon is built and appended once.
    int IndexOf(const QString &key, const std::function<QIcon()> &make)
    {
        auto found = indexByKey.constFind(key);
        if (found != indexByKey.constEnd())
            return found.value();
        const int index = list.Add(make());
        indexByKey.insert(key, index);
        return index;
    }

    CImageList list;
    QHash<QString, int> indexByKey;
    QList<QIcon> ownIcons;
    QMimeDatabase mimeTypes;
};

SystemIcons &Icons()
{
    // Built by the first call to either public method, so index 0 exists before any index is
    // handed out.
    static SystemIcons icons;
    return icons;
}

} // namespace

// The size argument is ignored: every caller gets the same list.
CImageList *CShellIcons::GetSystemImageList(int) const
{
    return &Icons().list;
}

int CShellIcons::GetFileIconIndex(const QString &fileName, int) const
{
    SystemIcons &icons = Icons();
    const QString suffix = QFileInfo(fileName).suffix();
    // A name such as "Makefile" or "archive." has an empty suffix and gets the plain file icon.
    if (suffix.isEmpty())
        return 0;
    // The notes database extension is settled before the MIME database, always with the program's
    // own icon.
    if (suffix.compare(QLatin1String("nsf"), Qt::CaseInsensitive) == 0)
        return icons.IndexOf(QStringLiteral("own:%1").arg(OwnNotesDatabase),
                             [&icons] { return icons.ownIcons.value(OwnNotesDatabase); });
    const QMimeType type = icons.mimeTypes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    // The default type is what an unknown extension yields.
    if (!type.isValid() || type.isDefault())
        return 0;
    // Keyed by icon name, so types sharing a theme icon share one index.
    for (const QString &name : {type.iconName(), type.genericIconName()}) {
        if (!name.isEmpty() && QIcon::hasThemeIcon(name))
            return icons.IndexOf(QStringLiteral("theme:") + name, [&name] { return QIcon::fromTheme(name); });
    }
    const OwnIcon own = OwnIconFor(type);
    // Same index IndexOf would give under "own:0", returned without the lookup.
    if (own == OwnFile)
        return 0;
    return icons.IndexOf(QStringLiteral("own:%1").arg(own), [&icons, own] { return icons.ownIcons.value(own); });
}
