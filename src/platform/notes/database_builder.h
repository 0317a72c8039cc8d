#pragma once

// Writes Notes databases of this layer's format (docs/nsf-format.md): documents with
// items of every type, MIME streams and attachments, folders and views with their
// ordered entries. Used by the tests and by the nsfgen tool. Every failure raises
// std::runtime_error with a clear text; a database is complete only after finish().

#include "platform/notes/lndatetime.h"
#include "platform/richtext/document.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace notesrt {

struct ItemSpec {
    QByteArray name;   // case-sensitive, stored as given
    LNITEMTYPE type = LNITEMTYPE_TEXT;
    QByteArray value;  // stored form of the type (see item_values.h)

    static ItemSpec text(const QString &name, const QStringList &values);
    static ItemSpec text(const QString &name, const QString &value) { return text(name, QStringList{value}); }
    // Text values as raw bytes, which need not be valid UTF-8.
    static ItemSpec textBytes(const QString &name, const QList<QByteArray> &values);
    static ItemSpec numbers(const QString &name, const QList<double> &values);
    static ItemSpec datetimes(const QString &name, const QList<LNDatetime> &values);
    static ItemSpec richText(const QString &name, const richtext::Document &document);
    static ItemSpec html(const QString &name, const QString &html);
    static ItemSpec raw(const QString &name, const QByteArray &bytes);
};

struct AttachmentSpec {
    QByteArray name;   // as stored: not checked, not changed
    QByteArray data;
};

struct DocumentSpec {
    QList<ItemSpec> items;
    QList<AttachmentSpec> attachments;
    QByteArray mimeStream;   // non-empty: a MIME note whose "Body" is this message
    LNDatetime created;      // unset: 01/01/2020 09:00:00 AM
    LNDatetime modified;     // unset: the creation time
};

struct EntrySpec {
    NOTEID noteId = 0;       // 0: a row without a document
    QString category;        // the row's text when it has no document

    static EntrySpec document(NOTEID id) { return EntrySpec{id, {}}; }
    static EntrySpec categoryRow(const QString &text) { return EntrySpec{0, text}; }
};

class DatabaseBuilder {
public:
    // Creates the file anew (an existing file is replaced).
    explicit DatabaseBuilder(const QString &filePath, const QString &title = QString());
    ~DatabaseBuilder();
    DatabaseBuilder(const DatabaseBuilder &) = delete;
    DatabaseBuilder &operator=(const DatabaseBuilder &) = delete;

    // Note ids are given out as Notes does: multiples of 4, increasing.
    NOTEID addDocument(const DocumentSpec &document);
    // A folder or view; name with "\" between levels, stored as given. Views and
    // folders are listed in the order they were added.
    NOTEID addViewFolder(const QString &name, bool isFolder, const QList<EntrySpec> &entries = {});
    NOTEID addViewFolderBytes(const QByteArray &name, bool isFolder, const QList<EntrySpec> &entries = {});
    void addEntries(NOTEID viewFolder, const QList<EntrySpec> &entries);

    // Commits everything written; the builder cannot be used afterwards.
    void finish();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace notesrt
