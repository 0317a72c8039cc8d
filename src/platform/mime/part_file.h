#pragma once

// A part of a MIME message as the file a mail program attaches: the name it goes
// by and its bytes. The message import and the wizard, which reads a message's
// body itself in plain-text saving, name a part alike.

#include <QByteArray>
#include <QString>

#include <gmime/gmime.h>

#include <optional>

namespace gmime {

struct PartFile {
    QString name;
    QByteArray bytes;
};

// The name of a leaf part as a file: its file name, else its content ID, else
// "attachment".
QString PartFileName(GMimeObject *part);

// A leaf part: its name as a file and its body with the transfer encoding undone.
// Nothing when its body cannot be read.
std::optional<PartFile> LeafPartFile(GMimeObject *part);

// An attached message: its subject with the characters no Windows file name may
// hold as "_" (else "message"), and ".eml"; the message's bytes. Nothing when the
// part holds no message or GMime cannot write it out.
std::optional<PartFile> AttachedMessageFile(GMimeMessagePart *part);

} // namespace gmime
