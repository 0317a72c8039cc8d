#include "wizard/controls/rtf_preview_dlg.h"

#include <QFile>

using ferry::controls::RtfReading;

CRtfPreviewDlg::CRtfPreviewDlg(QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setContextMenuPolicy(Qt::NoContextMenu);
    setUndoRedoEnabled(false);
}

RtfReading CRtfPreviewDlg::SetRtfText(const QString &text)
{
    return ferry::controls::ReadRtf(text, document());
}

RtfReading CRtfPreviewDlg::LoadRtfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString problem = tr("The preview file %1 cannot be read: %2").arg(path, file.errorString());
        setPlainText(problem);
        return RtfReading{false, false, problem};
    }
    return ferry::controls::ReadRtfFile(file.readAll(), document());
}

RtfReading CRtfPreviewDlg::SetTextAndRtfBody(const QString &text, const QByteArray &bodyRtf)
{
    return ferry::controls::ReadRtfFile(bodyRtf, document(), text);
}
