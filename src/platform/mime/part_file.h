#pragma once

// A part of a MIME message as the file a mail program attaches: the name it goes
// by and its bytes. The message import and the wizard, which reads a message's
// body itself in plain-text saving, name a part alike.

#include <QByteArray>
#include <QList>
#include <QString>

#include <gmime/gmime.h>

#include <optional>

namespace gmime {

struct PartFile {
    QString name;
    QByteArray bytes;
    // The line that says how the name was read, when the header that gives it
    // names no charset, is not UTF-8 and gives letters beyond ASCII, or when its
    // charset label is wrong; else "".
    QString nameReason;
};

// The name of a leaf part as a file: its file name (the "filename" of its
// Content-Disposition, else the "name" of its Content-Type), else its content
// ID, else "attachment". A header that names no charset and is not UTF-8 is
// read as every such text (ferry::fromUtf8OrSystemCodePage): its UTF-8 letters
// as UTF-8, its other bytes as Windows-1252, never as control characters. So is
// a name whose charset label names UTF-8 (or US-ASCII) and is not UTF-8, an
// RFC 2231 name or encoded words (mislabelled_text.h), whatever the locale. An
// encoded word within a quoted name is decoded, as mail programs do.
QString PartFileName(GMimeObject *part);

// Whether two names name the same file beside a message: they are alike but for
// letter case and Unicode normalisation (compared in form C, case-folded).
bool SameFileName(const QString &a, const QString &b);

// Whether a part's name is the name of a file listed beside the message, cut
// where GMime ends a name at an encoded NUL ("ab" for "ab%00cd.txt"): a shorter
// name that the listed name begins with (compared as SameFileName compares). It
// is that file only when no file of its whole name is.
bool CutFileName(const QString &partName, const QString &listedName);

// Pairs the files listed beside a message with its parts in two rounds: by the
// same name (SameFileName) first, then by a cut name (CutFileName) for a listed
// file that no whole name took. take(i, cut) tries listed file i in a round and
// tells whether a part took it. Returns which listed files were taken.
template <class Take>
QList<bool> PairListedFiles(qsizetype listed, Take take)
{
    QList<bool> taken(listed, false);
    for (const bool cut : {false, true})
        for (qsizetype i = 0; i < listed; ++i)
            if (!taken[i] && take(i, cut))
                taken[i] = true;
    return taken;
}

// Whether a part's name names a listed file in a round of PairListedFiles.
inline bool NamesListedFile(const QString &partName, const QString &listedName, bool cut)
{
    return cut ? CutFileName(partName, listedName) : SameFileName(partName, listedName);
}

// A leaf part: its name as a file and its body with the transfer encoding undone.
// Nothing when its body cannot be read.
std::optional<PartFile> LeafPartFile(GMimeObject *part);

// An attached message: its subject (read as a part's file name is) with the
// characters no Windows file name may hold as "_" (else "message"), and ".eml";
// the message's bytes, as they came. Nothing when the part holds no message or
// GMime cannot write it out.
std::optional<PartFile> AttachedMessageFile(GMimeMessagePart *part);

// The lines of the parts within the entity (below its head, whose own headers
// header_text.h reads) and of its attached messages whose names are read so:
// "The file name "<name>" names no charset and is not UTF-8: it is read as
// Windows-1252." (or "...: its UTF-8 letters are read as UTF-8, its other bytes
// as Windows-1252."), or "The file name "<name>" is not in the charset it names:
// ..." for a wrong label, in order, each once; and that last line of the head's
// own name when the entity is one part.
QStringList NestedFileNameReasons(GMimeObject *entity);

} // namespace gmime
