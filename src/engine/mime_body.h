#pragma once

// HTML bodies that reach the engine inside a MIME text, "ssaa.txt" of the work
// folder, and image files written as small MIME entities: the engine decodes
// them with GMime. folder is the engine's work folder, ending in "/". Every file
// is read and written as a work file (work_folder_files.h): one that is there
// but refused is a loss of the item in the log, when one is given.
//
// The HTML part of "ssaa.txt" is copied into "ch111.html" behind a MIME header
// that names its charset and its quoted-printable encoding; SaveFirstMimePartBody
// then decodes it, so "ch111.html" ends up holding the HTML as UTF-8.

#include <QString>

class CLogManager;

// The HTML part that starts at a line holding "<html", "DOCTYPE html",
// "DOCTYPE HTML", "meta name", "meta http", "<META HTTP" or "html lang" and
// ends with the line that holds "</html>" or "</HTML>". True when a whole part
// was found. Without any "charset" in the text, or when the part is cut off by a
// base64 part, no "ch111.html" is left.
bool WrapHtmlBodyAsMime(const QString &folder, CLogManager *log);

// The same for the HTML rendering of a rich-text body: the part starts at a line
// holding "font face" and ends before a line holding "--=_related" or
// "--=_alternative". True when a part was found.
bool ExtractHtmlFileRTF(const QString &folder, CLogManager *log);

// Decodes the first part of the MIME text in folder + fileName and writes its
// body back under that name (a text part as UTF-8). False, with neither the file
// nor its temporary copy left, when the text cannot be read as MIME.
bool SaveFirstMimePartBody(const QString &folder, const QString &fileName, CLogManager *log);

// Replaces the one-part MIME entity in folder + fileName by its decoded body.
// False, with neither the file nor its temporary copy left, when it cannot be
// read as MIME.
bool ConvertMimeToBinary(const QString &folder, const QString &fileName, CLogManager *log);
