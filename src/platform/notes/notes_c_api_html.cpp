// The HTML converter of the C interface (declared in notes_c_api.h).

#include "platform/notes/c_api_handles.h"
#include "platform/notes/html_body.h"
#include "platform/notes/notes_c_api.h"

#include <QHash>

#include <atomic>
#include <vector>

namespace notesapi {
namespace {

using namespace detail;

// Per-handle state of one HTML converter: the options gathered by SetHtmlOptions, plus the result
// of the last conversion. findConversion clears the result at the start of every conversion call,
// so a call that fails leaves converted false and the getters answer ERR_HTML_NOTHING_CONVERTED.
struct Converter {
    // Merged across SetHtmlOptions calls. A later value for the same name replaces the earlier
    // one.
    QHash<QByteArray, long long> options;

    // The result of the last conversion.
    bool converted = false;
    QList<richtext::HtmlRendering> renderings;  // a rich-text body, one per item
    QByteArray fixedText;                       // any other result
    QByteArray text;                            // the whole converted text, built when asked for
    bool textBuilt = false;
    // Set by startConversion and left alone by clear, so injected faults for later calls on this
    // handle are looked up under the note of the last conversion tried.
    QString databasePath;
    NOTEID noteId = 0;
    QByteArray replicaId;
    QByteArray unid;

    // Drops the result only. Options, databasePath and noteId survive.
    void clear()
    {
        converted = false;
        renderings.clear();
        fixedText.clear();
        text.clear();
        textBuilt = false;
        replicaId.clear();
        unid.clear();
    }

    // Builds the text once and caches it until clear or SetHtmlReferenceText resets textBuilt.
    // With no renderings the text is fixedText. Otherwise the renderings' texts are joined by
    // newlines, so renderings "a" and "bc" give "a\nbc", 4 bytes.
    const QByteArray &convertedText()
    {
        if (!textBuilt) {
            if (renderings.isEmpty()) {
                text = fixedText;
            } else {
                text.clear();
                for (const richtext::HtmlRendering &rendering : renderings) {
                    // Compares addresses so that only the first rendering goes without a separator
                    // in front.
                    if (&rendering != &renderings.first())
                        text.append('\n');
                    text.append(rendering.text());
                }
            }
            textBuilt = true;
        }
        return text;
    }

    // References are numbered across all renderings in order, and this total is the bound that
    // locate checks against.
    qsizetype referenceCount() const
    {
        qsizetype count = 0;
        for (const richtext::HtmlRendering &rendering : renderings)
            count += rendering.references().size();
        return count;
    }

    // The rendering that holds reference number index, and its number there.
    richtext::HtmlRendering *locate(std::uint32_t index, qsizetype *local)
    {
        // Walks the renderings, taking each one's count off index. With counts 2 and 3, index 3
        // skips the first (rest becomes 1) and lands on the second with local 1. Index 5 runs past
        // both and gives nullptr.
        qsizetype rest = index;
        for (richtext::HtmlRendering &rendering : renderings) {
            if (rest < rendering.references().size()) {
                *local = rest;
                return &rendering;
            }
            rest -= rendering.references().size();
        }
        return nullptr;
    }
};

// A reference as it was when its handle was made: the record and everything it
// points to.
struct Reference {
    // The record's text, component and argument pointers point into these members of the same
    // object, so they stay valid for as long as the shared object lives and these members are left
    // unchanged.
    QByteArray text;
    QByteArray replicaId;
    QByteArray unid;
    QByteArray fieldName;
    QByteArray offset;
    QByteArray format;
    std::vector<HtmlReferenceComponent> components;
    std::vector<HtmlUrlArgument> arguments;
    HtmlReference record{};
    // Raised by LockHtmlReference and lowered by UnlockHtmlReference. FreeHtmlReference refuses
    // while it is above zero.
    std::atomic<int> locks{0};
    QString databasePath;   // of the conversion, for injected faults
    NOTEID noteId = 0;
};

// Counts HtmlProcessInit calls, lowered by HtmlProcessTerm through decrementAboveZero.
// CreateHtmlConverter fails while it is zero.
std::atomic<int> g_htmlInits{0};
HandleTable<Converter> g_converters;
HandleTable<Reference> g_references;

// Copies everything the record needs out of the converter and the image as new UTF-8 arrays. A
// later conversion or SetHtmlReferenceText therefore leaves an existing reference handle as it
// was. The components run database, document, field, field offset, and there is one format
// argument.
std::shared_ptr<Reference> makeReference(const Converter &converter, const richtext::ImageReference &image)
{
    auto reference = std::make_shared<Reference>();
    Reference &r = *reference;
    r.databasePath = converter.databasePath;
    r.noteId = converter.noteId;
    r.text = image.text.toUtf8();
    r.replicaId = converter.replicaId;
    r.unid = converter.unid;
    r.fieldName = image.fieldName.toUtf8();
    r.offset = image.offset.toUtf8();
    r.format = image.image.format.toUtf8();
    r.components = {
        {UAT_DATABASE, URT_REPLICA_ID, r.replicaId.constData(), 0},
        {UAT_DOCUMENT, URT_UNID, r.unid.constData(), 0},
        {UAT_FIELD, URT_NAME, r.fieldName.constData(), 0},
        {UAT_FIELD_OFFSET, URT_NAME, r.offset.constData(), 0},
    };
    r.arguments = {{HTML_ARGUMENT_FIELD_ELEMENT_FORMAT, HTML_ARGUMENT_VALUE_TEXT, r.format.constData(), 0, nullptr}};
    r.record.type = HTML_REFERENCE_IMAGE;
    r.record.text = r.text.constData();
    r.record.commandId = HTML_COMMAND_OPEN_ELEMENT;
    r.record.components = r.components.data();
    r.record.arguments = r.arguments.data();
    r.record.componentCount = std::uint32_t(r.components.size());
    r.record.argumentCount = std::uint32_t(r.arguments.size());
    return reference;
}

// Parses "name=value" with a known name and a whole number as value.
STATUS parseOption(const char *entry, QByteArray *name, long long *value)
{
    // The test equals <= 0 rejects both a missing '=' (-1) and an empty name ("=1" gives 0).
    const QByteArray text(entry);
    const qsizetype equals = text.indexOf('=');
    if (equals <= 0)
        return ERR_HTML_BAD_OPTION;
    *name = text.left(equals).trimmed();
    // The trimmed name is matched case-sensitively, so "ForceSectionExpand = 1" is accepted with
    // value 1. "ForceSectionExpand=yes" fails the number check instead.
    static const QByteArray kKnown[] = {"ForceSectionExpand", "RowAtATimeTableAlt", "ForceOutlineExpand"};
    if (std::find(std::begin(kKnown), std::end(kKnown), *name) == std::end(kKnown))
        return ERR_HTML_UNKNOWN_OPTION;
    bool ok = false;
    *value = text.mid(equals + 1).trimmed().toLongLong(&ok);
    return ok ? NOERROR : ERR_HTML_BAD_OPTION;
}

// The converter and the note of a conversion, checked.
STATUS findConversion(HTMLHANDLE handle, DBHANDLE db, NOTEHANDLE note, std::shared_ptr<Converter> *converter,
                      std::shared_ptr<Note> *opened)
{
    *converter = g_converters.find(handle);
    // The old result is cleared before the database and note are checked, so even a call with a
    // bad note handle discards the previous conversion.
    if (!*converter)
        return ERR_INVALID_HANDLE;
    (*converter)->clear();
    const auto database = findDatabase(db);
    *opened = findNote(note);
    if (!database || !*opened)
        return ERR_INVALID_HANDLE;
    // The note must have been opened from the very database passed in.
    if ((*opened)->db != database)
        return ERR_INVALID_ARGUMENT;
    return NOERROR;
}

// Ties the converter to the note it converts now, for injected faults, and checks
// the fault injected for the call.
STATUS startConversion(Converter &converter, const Note &note, const char *call)
{
    // The path and id are stored before the fault check, so a fault injected for this note is
    // already bound to the converter when the check reports it.
    converter.databasePath = note.db->path;
    converter.noteId = note.header.id;
    return injected(call, note.db->path, note.header.id);
}

// The converter with a result, checked, and the fault injected for the call.
STATUS findConverted(HTMLHANDLE handle, const char *call, std::shared_ptr<Converter> *converter)
{
    *converter = g_converters.find(handle);
    if (!*converter)
        return ERR_INVALID_HANDLE;
    // The injected fault is checked before the result, so it wins even when nothing has been
    // converted.
    if (const STATUS f = injected(call, (*converter)->databasePath, (*converter)->noteId))
        return f;
    return (*converter)->converted ? NOERROR : ERR_HTML_NOTHING_CONVERTED;
}

} // namespace

STATUS HtmlProcessInit()
{
    if (!processStarted())
        return ERR_NOT_INITIALIZED;
    ++g_htmlInits;
    return NOERROR;
}

void HtmlProcessTerm()
{
    decrementAboveZero(g_htmlInits);
}

STATUS CreateHtmlConverter(HTMLHANDLE *converter)
{
    if (!converter)
        return ERR_INVALID_ARGUMENT;
    *converter = 0;
    // CreateHtmlConverter needs at least one HtmlProcessInit still open.
    if (g_htmlInits.load() == 0)
        return ERR_HTML_NOT_INITIALIZED;
    if (const STATUS f = injected("CreateHtmlConverter", QString()))
        return f;
    *converter = g_converters.add(std::make_shared<Converter>());
    return NOERROR;
}

STATUS DestroyHtmlConverter(HTMLHANDLE converter)
{
    return g_converters.remove(converter) ? NOERROR : ERR_INVALID_HANDLE;
}

// The list ends at a null pointer or an empty string. All entries are parsed before any is stored,
// so {"ForceOutlineExpand=1", "RowAtATimeTableAlt=x", nullptr} fails with ERR_HTML_BAD_OPTION and
// keeps the earlier options. Within one list, a later duplicate name wins.
STATUS SetHtmlOptions(HTMLHANDLE handle, const char *const *options)
{
    const auto converter = g_converters.find(handle);
    if (!converter)
        return ERR_INVALID_HANDLE;
    if (!options)
        return ERR_INVALID_ARGUMENT;
    if (const STATUS f = injected("SetHtmlOptions", converter->databasePath, converter->noteId))
        return f;
    QHash<QByteArray, long long> parsed;
    for (const char *const *entry = options; *entry && **entry; ++entry) {
        QByteArray name;
        long long value = 0;
        if (const STATUS status = parseOption(*entry, &name, &value))
            return status;
        parsed.insert(name, value);
    }
    converter->options.insert(parsed);
    return NOERROR;
}

STATUS ConvertNoteToHtml(HTMLHANDLE handle, DBHANDLE db, NOTEHANDLE note, std::uint32_t argumentCount,
                         const char *const *arguments)
{
    std::shared_ptr<Converter> converter;
    std::shared_ptr<Note> opened;
    if (const STATUS status = findConversion(handle, db, note, &converter, &opened))
        return status;
    // The whole-note conversion takes no arguments. Any count or array is refused.
    if (argumentCount != 0 || arguments)
        return ERR_INVALID_ARGUMENT;
    if (const STATUS f = startConversion(*converter, *opened, "ConvertNoteToHtml"))
        return f;
    notesrt::Connection &connection = *opened->db->connection;
    notesrt::HtmlBody body;
    switch (notesrt::renderNoteBody(connection, opened->header, &body)) {
    case notesrt::HtmlBodyResult::Done: break;
    case notesrt::HtmlBodyResult::NoBody: return ERR_HTML_NO_BODY;
    case notesrt::HtmlBodyResult::Damaged: return ERR_HTML_BODY_DAMAGED;
    case notesrt::HtmlBodyResult::ReadFailed: return ERR_NOTE_READ;
    case notesrt::HtmlBodyResult::Stopped: return ERR_STOPPED;
    }
    QByteArray replicaId;
    // The replica id is read only when there are renderings, because only image references built
    // from those renderings use it.
    if (!body.renderings.isEmpty() && connection.info("replica_id", &replicaId))
        return ERR_NOTE_READ;
    // The converter is filled only after every check has passed, and converted is set last.
    converter->renderings = std::move(body.renderings);
    converter->fixedText = std::move(body.html);
    converter->replicaId = replicaId;
    converter->unid = opened->header.unid;
    converter->converted = true;
    return NOERROR;
}

// The element's bytes become fixedText. findConversion has already emptied renderings, so
// convertedText returns these bytes and referenceCount gives 0.
STATUS ConvertHtmlElement(HTMLHANDLE handle, DBHANDLE db, NOTEHANDLE note, const char *fieldName,
                          std::uint32_t itemNumber, std::uint32_t offset)
{
    std::shared_ptr<Converter> converter;
    std::shared_ptr<Note> opened;
    if (const STATUS status = findConversion(handle, db, note, &converter, &opened))
        return status;
    if (!fieldName)
        return ERR_INVALID_ARGUMENT;
    if (const STATUS f = startConversion(*converter, *opened, "ConvertHtmlElement"))
        return f;
    QByteArray bytes;
    switch (notesrt::imageElement(*opened->db->connection, opened->header.id, QByteArray(fieldName), itemNumber,
                                  offset, &bytes)) {
    case notesrt::ElementResult::Done: break;
    case notesrt::ElementResult::NotFound: return ERR_HTML_ELEMENT_NOT_FOUND;
    case notesrt::ElementResult::Damaged: return ERR_HTML_BODY_DAMAGED;
    case notesrt::ElementResult::ReadFailed: return ERR_NOTE_READ;
    }
    converter->fixedText = std::move(bytes);
    converter->converted = true;
    return NOERROR;
}

// *value is zeroed first, so every failure also reports 0.
STATUS GetHtmlNumberProperty(HTMLHANDLE handle, std::uint32_t property, std::uint32_t *value)
{
    if (!value)
        return ERR_INVALID_ARGUMENT;
    *value = 0;
    std::shared_ptr<Converter> converter;
    if (const STATUS status = findConverted(handle, "GetHtmlNumberProperty", &converter))
        return status;
    switch (property) {
    case HTML_PROPERTY_TEXT_LENGTH: *value = std::uint32_t(converter->convertedText().size()); return NOERROR;
    case HTML_PROPERTY_REFERENCE_COUNT: *value = std::uint32_t(converter->referenceCount()); return NOERROR;
    default: return ERR_HTML_UNKNOWN_PROPERTY;
    }
}

// *length goes in as the buffer's capacity and comes back as the number of bytes copied. No
// terminating NUL is written. A null buffer with capacity 0 still checks the handle and the
// offset.
STATUS GetHtmlText(HTMLHANDLE handle, std::uint32_t offset, std::uint32_t *length, char *buffer)
{
    if (!length)
        return ERR_INVALID_ARGUMENT;
    const std::uint32_t wanted = *length;
    *length = 0;
    if (!buffer && wanted > 0)
        return ERR_INVALID_ARGUMENT;
    std::shared_ptr<Converter> converter;
    if (const STATUS status = findConverted(handle, "GetHtmlText", &converter))
        return status;
    const QByteArray &text = converter->convertedText();
    // Offset equal to the text size is allowed and copies nothing.
    if (offset > text.size())
        return ERR_HTML_OFFSET_BEYOND_TEXT;
    // With a 10-byte text, offset 4 and capacity 100, this copies 6 bytes.
    const std::uint32_t count = std::uint32_t(std::min<qsizetype>(wanted, text.size() - offset));
    std::copy_n(text.constData() + offset, count, buffer);
    *length = count;
    return NOERROR;
}

// Each call makes a new handle, even for an index asked for before. The handle holds its own copy
// of the data, so it can outlive later conversions on this converter.
STATUS GetHtmlReference(HTMLHANDLE handle, std::uint32_t index, REFHANDLE *reference)
{
    if (!reference)
        return ERR_INVALID_ARGUMENT;
    *reference = 0;
    std::shared_ptr<Converter> converter;
    if (const STATUS status = findConverted(handle, "GetHtmlReference", &converter))
        return status;
    qsizetype local = 0;
    const richtext::HtmlRendering *rendering = converter->locate(index, &local);
    if (!rendering)
        return ERR_HTML_NO_SUCH_REFERENCE;
    *reference = g_references.add(makeReference(*converter, rendering->references()[local]));
    return NOERROR;
}

STATUS LockHtmlReference(REFHANDLE handle, const HtmlReference **record)
{
    if (!record)
        return ERR_INVALID_ARGUMENT;
    *record = nullptr;
    const auto reference = g_references.find(handle);
    if (!reference)
        return ERR_INVALID_HANDLE;
    if (const STATUS f = injected("LockHtmlReference", reference->databasePath, reference->noteId))
        return f;
    // Locks nest: two locks need two unlocks before the handle can be freed.
    ++reference->locks;
    *record = &reference->record;
    return NOERROR;
}

STATUS UnlockHtmlReference(REFHANDLE handle)
{
    const auto reference = g_references.find(handle);
    if (!reference)
        return ERR_INVALID_HANDLE;
    // Fails with ERR_HTML_REFERENCE_NOT_LOCKED when the count is already zero.
    return decrementAboveZero(reference->locks) ? NOERROR : ERR_HTML_REFERENCE_NOT_LOCKED;
}

STATUS FreeHtmlReference(REFHANDLE handle)
{
    bool locked = false;
    // The predicate keeps a reference that is still locked. The call then reports
    // ERR_HTML_REFERENCE_LOCKED and leaves the handle usable.
    if (!g_references.removeUnless(handle, [](const Reference &r) { return r.locks.load() > 0; }, &locked))
        return ERR_INVALID_HANDLE;
    return locked ? ERR_HTML_REFERENCE_LOCKED : NOERROR;
}

STATUS SetHtmlReferenceText(HTMLHANDLE handle, std::uint32_t index, const char *text)
{
    if (!text)
        return ERR_INVALID_ARGUMENT;
    std::shared_ptr<Converter> converter;
    if (const STATUS status = findConverted(handle, "SetHtmlReferenceText", &converter))
        return status;
    qsizetype local = 0;
    richtext::HtmlRendering *rendering = converter->locate(index, &local);
    if (!rendering)
        return ERR_HTML_NO_SUCH_REFERENCE;
    // Changes the reference text inside the rendering and forces convertedText to rebuild.
    // Reference handles made earlier keep their old copy.
    rendering->setReferenceText(local, QString::fromUtf8(text));
    converter->textBuilt = false;
    return NOERROR;
}

} // namespace notesapi
