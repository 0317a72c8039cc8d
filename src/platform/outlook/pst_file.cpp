/*
 * Opens, checks and removes PST files by walking each path one folder at a time, and each public
 * function supplies a step for the final name. The walk opens the folder part of the text, has the
 * mailbox places check it, and then hands the name to the step. A step either ends the walk with a
 * Result or returns the text of a symbolic link, which the walk resolves next from the folder
 * where the link was found. open() shares one PstFile with its check and adopt lambdas, so that
 * file receives a descriptor only after its own fstat passes fileRefusal.
 */
#include "platform/outlook/pst_file.h"

#include "platform/outlook/errors.h"
#include "platform/outlook/mailbox_folders.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace outlook {
namespace {

constexpr int kMostLinks = 40; // as many as the kernel follows in one path
// O_NOFOLLOW makes a symbolic link under the final name fail with ELOOP instead of being followed,
// which lets open()'s step detect links and resolve them itself. O_NOCTTY keeps a terminal device
// from becoming the controlling terminal.
constexpr int kFileFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;

// The folder of a PST file, opened and checked, and the file's name in it.
struct Place {
    ferry::FileDescriptor folder;
    QByteArray name;
};

// A Result built with {} is Done, which is what steps return on success.
struct Result {
    enum Kind { Done, Missing, Refused, Failed };
    Kind kind = Done;
    QString refusal; // Refused
    int code = 0;    // Failed: the errno
};

Result missing() { return {Result::Missing, QString(), 0}; }
Result refusedFor(const QString &refusal) { return {Result::Refused, refusal, 0}; }
Result failed(int code) { return {Result::Failed, QString(), code}; }

// What is done with the file's name in its checked folder: a result, or
// nothing with *next set to the text of a symbolic link found under the name,
// which the walk then follows from that folder.
using Step = std::function<std::optional<Result>(Place &place, QByteArray *next)>;

// The walk to the PST file at path: its folder opened as the kernel walks the
// path's text (from the folder of the link last followed, else the current
// folder) and checked, then the step on the name.
Result walk(const QString &path, const MailboxPlaces &places, const Step &step)
{
    QByteArray text = QFile::encodeName(path);
    ferry::FileDescriptor from;
    // Each pass after the first comes from one followed link, so a chain of more than kMostLinks
    // links ends with ELOOP.
    for (int links = 0;; ++links) {
        if (links > kMostLinks)
            return failed(ELOOP);
        // The text is split at its last slash: "a/b.pst" gives folder "a", "b.pst" gives ".",
        // "/b.pst" gives "/". A trailing slash leaves an empty name, which fails as EISDIR.
        const qsizetype slash = text.lastIndexOf('/');
        Place place;
        place.name = text.mid(slash + 1);
        if (place.name.isEmpty() || place.name == "." || place.name == "..")
            return failed(EISDIR);
        const QByteArray folderText = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : text.left(slash);
        // A relative link text is opened from the folder the link was found in, and the first pass
        // starts from the current folder. Under openat's rules, an absolute text ignores the base
        // descriptor.
        place.folder = ferry::FileDescriptor(
            ::openat(from.get() >= 0 ? from.get() : AT_FDCWD, folderText.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        // A missing folder counts as Missing rather than Failed, so Mode::Existing can return
        // nothing instead of raising.
        if (place.folder.get() < 0)
            return errno == ENOENT ? missing() : failed(errno);
        // Every folder reached is checked against the caller's original path before the step sees
        // the name, including the folder of each followed link.
        if (QString refusal = places.folderRefusal(path, place.folder.get()); !refusal.isEmpty())
            return refusedFor(refusal);
        QByteArray next;
        if (std::optional<Result> done = step(place, &next))
            return *done;
        text = next;
        // The folder that held the link becomes the base for opening the next pass's relative
        // text.
        from = std::move(place.folder);
    }
}

// The text of the symbolic link under the place's name; false when it cannot be read.
bool linkText(const Place &place, QByteArray *text)
{
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    const ssize_t size = ::readlinkat(place.folder.get(), place.name.constData(), buffer.data(), size_t(buffer.size()));
    // readlinkat writes no terminating NUL and truncates silently. A result that fills the whole
    // PATH_MAX buffer is therefore treated as unreadable, and so is an empty one.
    if (size <= 0 || size >= buffer.size())
        return false;
    buffer.truncate(size);
    *text = buffer;
    return true;
}

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

[[noreturn]] void cannotOpen(const QString &path, const QString &reason)
{
    throw DispatchException(scode::CorruptData,
                            QStringLiteral("\"%1\" cannot be opened as an Outlook data file: %2").arg(path, reason));
}

} // namespace

std::optional<PstFile> PstFile::open(const QString &path, Mode mode)
{
    const MailboxPlaces places = MailboxPlaces::ofSite();
    PstFile file;
    file.m_path = path;
    bool creating = false;
    bool followed = false;
    QString failure; // a failure that the system's text would not tell
    // The stat comes from the open descriptor itself, so the refusal is decided on the very file
    // opened and not on a second lookup by name.
    const auto check = [&](int fd) -> Result {
        if (::fstat(fd, &file.m_info) != 0)
            return failed(errno);
        if (QString refused = places.fileRefusal(path, file.m_info); !refused.isEmpty())
            return refusedFor(refused);
        return {};
    };
    const auto adopt = [&](int fd) -> Result {
        // The descriptor is wrapped at once, and it moves into m_fd only when the check passes.
        ferry::FileDescriptor opened(fd);
        const Result checked = check(fd);
        if (checked.kind == Result::Done)
            file.m_fd = std::move(opened);
        return checked;
    };
    const Result result = walk(path, places, [&](Place &place, QByteArray *next) -> std::optional<Result> {
        // This is reset on each pass, so the failure text says "open" or "create" according to the
        // last pass only.
        creating = false;
        if (mode != Mode::CreateNew) {
            const int fd = ::openat(place.folder.get(), place.name.constData(), kFileFlags);
            if (fd >= 0)
                return adopt(fd);
            // With O_NOFOLLOW, ELOOP means the name is a symbolic link. Its text becomes the next
            // path, and the walk continues from this folder.
            if (errno == ELOOP) {
                if (!linkText(place, next))
                    return failed(ELOOP);
                followed = true;
                return std::nullopt;
            }
            if (errno != ENOENT)
                return failed(errno);
            if (mode == Mode::Existing)
                return missing();
            // OpenOrCreate will not create a file at the target of a dangling link. The custom
            // text replaces the bare ENOENT message.
            if (followed) {
                failure = QStringLiteral("it is a symbolic link to nothing, and a new file is not made through a link");
                return failed(ENOENT);
            }
        }
        creating = true;
        // This is only a probe: anything under the name, a dangling link included, fails with
        // EEXIST. giveName() still refuses a name that is taken after this probe.
        if (mode == Mode::CreateNew) { // the naming refuses what comes under the name later
            struct stat info {};
            if (::fstatat(place.folder.get(), place.name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
                return failed(EEXIST);
            if (errno != ENOENT)
                return failed(errno);
        }
        // Made in the checked folder without the name, which it takes once whole.
        int code = 0;
        // The new file has no name yet. On failure, code holds the errno.
        std::optional<ferry::NewFileInFolder> made = ferry::NewFileInFolder::make(place.folder.get(), place.name, &code);
        if (!made)
            return failed(code);
        const Result checked = check(made->descriptor());
        // m_fd stays empty for a file this open made, and descriptor() then reads from m_new.
        if (checked.kind == Result::Done)
            file.m_new.emplace(std::move(*made));
        return checked;
    });
    switch (result.kind) {
    case Result::Done:
        return file;
    case Result::Refused:
        throw DispatchException(scode::AccessDenied, result.refusal);
    // The step returns Missing only in Existing mode. In the other modes, Missing therefore means
    // the folder is absent, and it is reported as a failure to create.
    case Result::Missing:
        if (mode == Mode::Existing)
            return std::nullopt;
        cannotOpen(path, QStringLiteral("Cannot create \"%1\": %2").arg(path, systemText(ENOENT)));
    case Result::Failed:
        break;
    }
    // failure is set only in the dangling-link case.
    if (!failure.isEmpty())
        cannotOpen(path, failure);
    cannotOpen(path, QStringLiteral("Cannot %1 \"%2\": %3")
                         .arg(creating ? QStringLiteral("create") : QStringLiteral("open"), path, systemText(result.code)));
}

// Walks as open() does but only stats names. Links are followed by their text. A name that cannot
// be stat'ed, or a link that cannot be read, ends as Missing. Only a Refused outcome yields text,
// so ELOOP, EISDIR and folder errors all give "".
QString PstFile::refusal(const QString &path)
{
    const MailboxPlaces places = MailboxPlaces::ofSite();
    const Result result = walk(path, places, [&](Place &place, QByteArray *next) -> std::optional<Result> {
        struct stat info {};
        if (::fstatat(place.folder.get(), place.name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return missing();
        if (S_ISLNK(info.st_mode))
            return linkText(place, next) ? std::nullopt : std::optional<Result>(missing());
        const QString refused = places.fileRefusal(path, info);
        return refused.isEmpty() ? Result{} : refusedFor(refused);
    });
    return result.kind == Result::Refused ? result.refusal : QString();
}

bool PstFile::remove(const QString &path, QString *error)
{
    const MailboxPlaces places = MailboxPlaces::ofSite();
    // The step never yields a link's text, so the walk makes one pass. A link under the name is
    // unlinked itself, without fileRefusal; any other entry is unlinked only if its stat passes.
    // The folder is still checked.
    const Result result = walk(path, places, [&](Place &place, QByteArray *) -> std::optional<Result> {
        struct stat info {};
        if (::fstatat(place.folder.get(), place.name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? missing() : failed(errno);
        if (!S_ISLNK(info.st_mode))
            if (QString refused = places.fileRefusal(path, info); !refused.isEmpty())
                return refusedFor(refused);
        if (::unlinkat(place.folder.get(), place.name.constData(), 0) != 0)
            return failed(errno);
        return Result{};
    });
    switch (result.kind) {
    case Result::Done:
    // Missing counts as removed, and this includes a missing folder.
    case Result::Missing:
        return true;
    case Result::Refused:
        *error = result.refusal;
        return false;
    case Result::Failed:
        break;
    }
    *error = QStringLiteral("\"%1\" cannot be removed: %2").arg(path, systemText(result.code));
    return false;
}

int PstFile::takeDescriptor()
{
    // Hands m_fd's descriptor to the caller. A file this open made keeps its descriptor in m_new
    // and is not handed over here.
    return m_fd.release();
}

PstFile::Naming PstFile::giveName()
{
    int code = 0;
    // Call this only when created() is true, because m_new is used without a check. Named and
    // Taken map straight across, and Failed raises with the errno text.
    switch (m_new->giveName(&code)) {
    case ferry::NewFileInFolder::Naming::Named:
        return Naming::Named;
    case ferry::NewFileInFolder::Naming::Taken:
        return Naming::Taken;
    case ferry::NewFileInFolder::Naming::Failed:
        break;
    }
    cannotOpen(m_path, QStringLiteral("Cannot create \"%1\": %2").arg(m_path, systemText(code)));
}

} // namespace outlook
