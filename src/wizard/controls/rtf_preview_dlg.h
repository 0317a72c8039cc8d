#pragma once

// CRtfPreviewDlg: the host that shows rich text and the status messages in the
// preview pane: RTF read into a text document (rtf_reader.h), or plain text. It is
// read-only: clicking or typing neither selects nor changes anything, and it has
// no context menu; it scrolls.

#include "wizard/controls/rtf_reader.h"

#include <QTextEdit>

class CRtfPreviewDlg : public QTextEdit
{
    Q_OBJECT
public:
    explicit CRtfPreviewDlg(QWidget *parent = nullptr);

    // Shows an RTF text (or a plain one).
    ferry::controls::RtfReading SetRtfText(const QString &text);
    // Shows an RTF file; a file that cannot be read shows why.
    ferry::controls::RtfReading LoadRtfFile(const QString &path);
    // Shows plain lines followed by an RTF body (the fields of an item and its
    // formatted body).
    ferry::controls::RtfReading SetTextAndRtfBody(const QString &text, const QByteArray &bodyRtf);
};
