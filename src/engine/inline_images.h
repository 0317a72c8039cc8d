#pragma once

// Inline images of an HTML body that reaches the engine as the MIME text
// "ssaa.txt": each image part is written, decoded, into a file of the work folder
// named by its content ID, and the content ID is listed in "ImageAttchment.txt",
// from which the attachment step attaches the images. A content ID that is not
// a plain file name, or that names one of the work folder's own files
// (shared::isReservedWorkFileName) or one of the item's detached attachments
// (attachmentFiles, the stored names of its attachment list, compared without
// regard to case), is refused and logged as a loss of the item.

#include <QString>
#include <QStringList>

class CLogManager;

// True when the text names an image file: it contains ".bmp", ".dib", ".jpg",
// ".jpeg", ".jfif", ".gif", ".tif", ".tiff", ".png" or ".jpe" (case matters).
bool IsImageFileName(const QString &text);
// True when the text names an image type: "/bmp", "/dib", "/jpg", "/jpeg",
// "/jfif", "/gif", "/tif", "/tiff", "/png", "/ jpe", or "inline".
bool IsImageContentType(const QString &text);
// The first line that contains the text, or an empty text.
QString FindLineContaining(const QStringList &lines, const QString &text);

// Finds the image parts after the HTML part of the MIME text by their headers
// ("Content-ID:", "name=", "Content-Transfer-Encoding:"). Stops at the first
// part of a type that is no image. folder is the work folder, ending in "/".
void ExtractImageFromFile(const QString &mimePath, const QString &folder, CLogManager *log,
                          const QStringList &attachmentFiles);
// The same for the MIME text of a rich-text rendering, whose image parts have
// their headers at fixed places: the content ID on the second header line.
void ExtractImageFromRTF(const QString &mimePath, const QString &folder, CLogManager *log,
                         const QStringList &attachmentFiles);
