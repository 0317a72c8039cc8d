#pragma once

// What the programs share of GMime: its start, owned references to its objects,
// parsing a MIME entity from a file, writing an object back and taking the
// decoded body of a part.

#include <QByteArray>
#include <QString>

#include <gmime/gmime.h>

#include <optional>
#include <utility>

namespace gmime {

// Starts GMime once per process; every user calls it before its first GMime call.
void Initialise();

// Owns one reference to a GMime object.
template <typename T>
class Object
{
public:
    Object() = default;
    explicit Object(T *object) : m_object(object) {}
    ~Object()
    {
        if (m_object)
            g_object_unref(m_object);
    }
    Object(Object &&other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    Object &operator=(Object &&other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;

    T *get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T *m_object = nullptr;
};

// The MIME entity (headers and body) of the bytes; empty when they hold none.
Object<GMimeObject> ParseEntity(const QByteArray &bytes);

// The parameters of a Content-Disposition or Content-Type header text, parsed
// as GMime parses a header (its first value needs none); owner keeps them.
struct HeaderParameters {
    Object<GObject> owner;
    GMimeParamList *list = nullptr;
    // The parameter of that name; null when there is none.
    GMimeParam *get(const char *name) const;
};
HeaderParameters ParseHeaderParameters(const QByteArray &text, bool disposition);

// The bytes a memory stream (g_mime_stream_mem_new) holds.
QByteArray BytesOf(GMimeStream *memory);

// The object, headers and body, as GMime writes it: every byte, a NUL as any
// other; nothing when it cannot be written.
std::optional<QByteArray> WrittenObject(GMimeObject *object);

// The body of a leaf part with its transfer encoding undone; nothing for a part
// that holds no content or whose content cannot be read.
std::optional<QByteArray> DecodedContent(GMimeObject *part);

// The body of a text part in UTF-8 (text_part.h); the decoded content of any
// other leaf part.
std::optional<QByteArray> TextAsUtf8(GMimeObject *part);

} // namespace gmime
