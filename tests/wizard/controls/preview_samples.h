/*
 * Builds sample Notes mail documents. Mail fills in the header items both mails share,
 * FormattedMail adds a rich-text body from FormattedBody together with two attachments, and
 * HtmlMail adds an HTML body instead. FormattedBody assembles paragraphs, a table, a chart drawn
 * in memory by ChartPng and a caption. Text, Para and Cell are shorthands that fill the richtext
 * structs, leaving unstyled defaults where no argument is given. Each function builds its result
 * anew on every call.
 */
#pragma once

// Sample documents for the preview: a formatted rich-text mail with a table, a
// picture and attachments, and a mail whose body is HTML. The preview tests and
// the program that draws the documentation's screenshots share them.

#include "platform/notes/database_builder.h"
#include "platform/notes/lndatetime.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace previewsamples {

inline QByteArray ChartPng()
{
    QImage image(180, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QColor bars[] = {QColor(52, 110, 200), QColor(40, 150, 70), QColor(232, 90, 40), QColor(150, 90, 170)};
    const int heights[] = {30, 44, 22, 52};
    // Four bars, each 30 wide, stand 42 apart from x = 10 on a baseline at y = 58. The last spans
    // 136 to 166, inside the 180-wide image.
    for (int i = 0; i < 4; ++i)
        painter.fillRect(10 + i * 42, 58 - heights[i], 30, heights[i], bars[i]);
    // Painting must end before the image is saved, so the PNG holds the finished bars.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The PNG bytes are written into `bytes` through the buffer, with no file involved.
    image.save(&buffer, "PNG");
    return bytes;
}

inline richtext::TextRun Text(const QString &text, bool bold = false, quint32 colour = 0, bool italic = false,
                              int points = 0, const QString &face = QString())
{
    richtext::TextStyle style;
    style.bold = bold;
    style.italic = italic;
    style.colour = colour;
    style.pointSize = points;
    style.fontFace = face;
    // The run copies the style as given. Colour 0, size 0 and an empty face are simply the
    // defaults passed through.
    return richtext::TextRun{text, style};
}

inline richtext::Paragraph Para(const QList<richtext::Run> &runs,
                                richtext::Alignment alignment = richtext::Alignment::Left)
{
    return richtext::Paragraph{runs, alignment};
}

inline richtext::TableCell Cell(const QString &text, bool bold = false)
{
    // A cell holding a single paragraph with a single run, bold when asked.
    return richtext::TableCell{{Para({Text(text, bold)})}};
}

inline richtext::Document FormattedBody()
{
    richtext::Document body;
    // The body runs: greeting, a paragraph mixing bold and coloured runs, a 3-by-3 table with a
    // bold header row, the centred chart, a small grey italic caption, and a closing set in
    // Georgia whose line break lies inside one run.
    body.blocks.append(Para({Text(QStringLiteral("Hello team,"))}));
    body.blocks.append(Para({Text(QStringLiteral("The figures for the "), false),
                             Text(QStringLiteral("third quarter"), true),
                             Text(QStringLiteral(" are in, and they look "), false),
                             Text(QStringLiteral("good"), true, 0x228B22),
                             Text(QStringLiteral(". Two points need a decision by "), false),
                             Text(QStringLiteral("Friday"), true, 0xCC0000),
                             Text(QStringLiteral(":"), false)}));
    richtext::Table table;
    table.rows.append({Cell(QStringLiteral("Region"), true), Cell(QStringLiteral("Orders"), true),
                       Cell(QStringLiteral("Change"), true)});
    table.rows.append({Cell(QStringLiteral("North")), Cell(QStringLiteral("1,240")), Cell(QStringLiteral("+8 %"))});
    table.rows.append({Cell(QStringLiteral("South")), Cell(QStringLiteral("985")), Cell(QStringLiteral("\u22122 %"))});
    body.blocks.append(table);
    // The image run declares 180 by 60, the size ChartPng draws.
    body.blocks.append(Para({richtext::ImageRun{QStringLiteral("png"), ChartPng(), 180, 60}},
                            richtext::Alignment::Centre));
    body.blocks.append(Para({Text(QStringLiteral("Orders by month, see the attached sheet."), false, 0x555555, true,
                                  8)},
                            richtext::Alignment::Centre));
    body.blocks.append(Para({Text(QStringLiteral("Best regards,\nAnn Smith"), false, 0, false, 0,
                                  QStringLiteral("Georgia"))}));
    return body;
}

inline notesrt::DocumentSpec Mail(const QList<notesrt::ItemSpec> &bodyItems,
                                  const QList<notesrt::AttachmentSpec> &attachments = {})
{
    notesrt::DocumentSpec spec;
    // The Subject holds a tab, and SendTo holds a list of two values. PostedDate is built from
    // date and time parts.
    spec.items = {notesrt::ItemSpec::text(QStringLiteral("Form"), QStringLiteral("Memo")),
                  notesrt::ItemSpec::text(QStringLiteral("Subject"), QStringLiteral("Q3 figures\tand next steps")),
                  notesrt::ItemSpec::text(QStringLiteral("From"), QStringLiteral("CN=Ann Smith/O=Acme")),
                  notesrt::ItemSpec::text(QStringLiteral("SendTo"),
                                          QStringList{QStringLiteral("bob@acme.example"),
                                                      QStringLiteral("cyd@acme.example")}),
                  notesrt::ItemSpec::text(QStringLiteral("CopyTo"), QStringLiteral("dee@acme.example")),
                  notesrt::ItemSpec::datetimes(QStringLiteral("PostedDate"),
                                               {LNDatetime::fromParts(QDate(2021, 10, 4), QTime(9, 30))})};
    spec.items += bodyItems;
    spec.attachments = attachments;
    return spec;
}

inline notesrt::DocumentSpec FormattedMail()
{
    return Mail({notesrt::ItemSpec::richText(QStringLiteral("Body"), FormattedBody())},
                {{"Q3 orders.xlsx", QByteArray(20480, 'x')}, {"minutes.pdf", QByteArray(5120, 'y')}});
}

inline notesrt::DocumentSpec HtmlMail()
{
    // The page includes a remote link and a 1-pixel remote image, which the preview test checks
    // are never loaded over http.
    return Mail({notesrt::ItemSpec::html(
        QStringLiteral("Body"),
        QStringLiteral("<html><body><h3 style=\"color:#204e96\">Q3 figures</h3>"
                       "<p>Hello team,</p><p>The figures are <b>in</b> and look <span style=\"color:#228b22\">"
                       "<b>good</b></span>. The full report lives at <a href=\"http://intranet.example/q3\">"
                       "the intranet</a>.</p><img src=\"http://tracker.example/pixel.png\" width=\"1\">"
                       "<ul><li>North: +8 %</li><li>South: \u22122 %</li></ul>"
                       "<p><i>Ann</i></p></body></html>"))});
}

} // namespace previewsamples
