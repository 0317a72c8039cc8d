#pragma once

// The HTML form of a rich-text item, as the Notes HTML converter hands it out: the
// converted text and its references. Every inline image is a reference that names
// the item's field and the image's offset inside the item, "A.B": A the item number
// in decimal, B the image's position in the item in hexadecimal digits (upper case,
// no leading zeros). B counts the runs of the item in document order (paragraphs,
// then table rows, cells and their paragraphs), so it is unique per image and stays
// the same for as long as the item is unchanged; imageAt() turns it back into the
// image.

#include "platform/richtext/document.h"

#include <optional>

namespace richtext {

struct ImageReference {
    QString fieldName;
    QString offset;          // "A.B"
    ImageRun image;
    QString text;            // what the rendering shows as the image's src
};

// The converted text keeps the place of every image's src, so the text of a
// reference can be changed (to the name of an extracted image file, say) and the
// text then shows the new src.
class HtmlRendering {
public:
    // An HTML fragment in 7-bit ASCII: characters beyond ASCII are character
    // references, line ends between blocks are "\n".
    QByteArray text() const;

    const QList<ImageReference> &references() const { return m_references; }

    // Returns false when there is no reference of that number.
    bool setReferenceText(qsizetype index, const QString &text);

private:
    friend HtmlRendering toHtml(const Document &, const QString &, int);

    QList<QByteArray> m_pieces;              // one more than references: text around each src
    QList<ImageReference> m_references;
};

// fieldName is the item's name and itemNumber the number that the references'
// offsets carry as A. A reference's text starts as a relative URL that addresses the
// image element, "<field>/<A.B>?OpenElement&FieldElemFormat=<format>".
HtmlRendering toHtml(const Document &document, const QString &fieldName, int itemNumber);

// The image at position B of an item; empty when there is no image there.
std::optional<ImageRun> imageAt(const Document &document, quint32 offset);
// The same with B as the hexadecimal text of an offset; empty when the text is not
// made of 1 to 8 hexadecimal digits.
std::optional<ImageRun> imageAt(const Document &document, const QString &offsetHex);

} // namespace richtext
