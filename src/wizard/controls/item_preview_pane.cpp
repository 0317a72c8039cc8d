/*
 * Shows one item in a preview pane: a header the pane paints itself (subject, sender, date and a
 * picture of the item's kind), a strip of attachments, and a body held either by the RTF viewer or
 * by the HTML viewer, which share one place below. The setters hand their change to
 * RunOnOwnerThread, while ShowPreview applies a preview directly. A preview either loads an HTML
 * page or hands the body to the RTF viewer to read, then deletes the body files. It emits
 * previewShown at once or, when the RTF viewer is still reading, once that viewer reports
 * bodyShown. Status messages replace the body with one centred RTF line.
 */
#include "wizard/controls/item_preview_pane.h"

#include "platform/folders/user_folders.h"
#include "platform/folders/work_file.h"
#include "platform/text/utf16_file.h"
#include "shared/work_files.h"
#include "wizard/controls/bitmaps.h"
#include "wizard/controls/html_preview_dlg.h"
#include "wizard/controls/rtf_preview_dlg.h"
#include "wizard/controls/shell_icons.h"
#include "wizard/controls/ui_thread.h"

#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <memory>
#include <optional>

using ferry::controls::RunOnOwnerThread;

namespace {

// The name of the HTML page, inside the system temp folder.
const QString kHtmlPageName = QStringLiteral("ch111.html");

// RTF around a status line: %1 fills the colour table's single entry, which \cf1 then selects; the
// text is centred, bold and 14 point (\fs28 counts half-points).
const QString kStatusPrefix = QStringLiteral(
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Courier New;}}{\\colortbl ;%1;}"
    "{\\*\\generator Msftedit 5.41.15.1507;}\\viewkind4\\uc1\\pard\\lang1033\\f0\\fs20\\par\\pard\\qc\\cf1\\b\\fs28");
const QString kStatusSuffix = QStringLiteral("\\cf0\\b0\\fs20\\par\\pardpar}");
const QString kRed = QStringLiteral("\\red255\\green0\\blue0");
const QString kBlue = QStringLiteral("\\red0\\green0\\blue255");

// One status line: its colour (red, or else blue) and whether it clears the header picture and the
// attachment strip.
struct StatusMessage {
    int status;
    bool red;
    const char *text;
    bool resets;   // the kind's picture and the attachment strip go
};

// Looked up by status in FindStatus; a status missing here makes StatusRtf empty and makes
// ApplyStatus do nothing. Only StatusGenerating and StatusNoBody keep the kind and the
// attachments.
const StatusMessage kStatusMessages[] = {
    {CItemPreviewPane::StatusEnumerating, false, "Please wait while enumerating folders", true},
    {CItemPreviewPane::StatusNoItem, true, "No Item present in folder please select another folder", true},
    {CItemPreviewPane::StatusSelectFolder, false,
     "Please select folder from left pane and then click any item to see preview. \r\n Item can be Email , "
     "Journal , Task , Calendar , To Do list... ",
     true},
    {CItemPreviewPane::StatusGenerating, false, "Please wait while generating preview...", false},
    {CItemPreviewPane::StatusNoBody, false, "Either User Abort preview or no body present", false},
    {CItemPreviewPane::StatusFillingList, false, "Please wait while filling list", true},
};

const StatusMessage *FindStatus(int status)
{
    for (const StatusMessage &message : kStatusMessages)
        if (message.status == status)
            return &message;
    return nullptr;
}

// The preview text, or its field lines followed by the formatted body when the
// text ends with the body's plain text.
void ReadBody(const QString &text, ferry::OpenedWorkFile *plainFile, ferry::OpenedWorkFile *rtfFile,
              QTextDocument *document, const std::atomic<bool> *stop)
{
    // A body not wanted any more is left between these long steps too.
    const auto stopped = [stop] { return stop && stop->load(); };
    // The plain body is read as UTF-16LE; a file that is missing or unreadable gives an empty
    // body, and then the RTF file is skipped.
    const std::optional<QByteArray> plainBytes = plainFile ? plainFile->readAll() : std::nullopt;
    if (stopped())
        return;
    const QString plainBody = plainBytes ? ferry::fromUtf16Le(*plainBytes) : QString();
    if (stopped())
        return;
    // For the text "Subject: X\r\nHello" and the plain body "Hello", the RTF file is rendered
    // after the field lines "Subject: X\r\n" (the text less its last 5 characters). An RTF file
    // that cannot be read falls back to the whole text; a stop after the RTF was read renders
    // nothing.
    if (!plainBody.isEmpty() && text.endsWith(plainBody)) {
        if (const std::optional<QByteArray> rtf = rtfFile ? rtfFile->readAll() : std::nullopt) {
            if (!stopped())
                ferry::controls::ReadRtfFile(*rtf, document, text.chopped(plainBody.size()), stop);
            return;
        }
    }
    // Otherwise the preview text itself goes to ReadRtf.
    ferry::controls::ReadRtf(text, document, stop);
}

const QColor kSenderColour(226, 98, 0);
const QColor kRuleColour(172, 192, 205);

} // namespace

CItemPreviewPane::CItemPreviewPane(QWidget *parent)
    : QWidget(parent), m_pAttachments(new QListWidget(this)), m_pRtf(new CRtfPreviewDlg(this)),
      m_pHtml(new CHtmlPreviewDlg(this))
{
    setAutoFillBackground(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    m_pAttachments->setViewMode(QListView::ListMode);
    m_pAttachments->setFlow(QListView::LeftToRight);
    m_pAttachments->setWrapping(false);
    m_pAttachments->setIconSize(QSize(16, 16));
    m_pAttachments->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pAttachments->setContextMenuPolicy(Qt::NoContextMenu);
    m_pAttachments->setFocusPolicy(Qt::NoFocus);
    m_pAttachments->hide();
    m_pHtml->hide();
    // The RTF viewer reports each body it finishes. Only a body the pane is still waiting for
    // emits previewShown, and only once, so a body overtaken by a status or a newer preview emits
    // nothing.
    connect(m_pRtf, &CRtfPreviewDlg::bodyShown, this, [this] {
        if (!m_bBodyPending)
            return;
        m_bBodyPending = false;
        Q_EMIT previewShown();
    });
    LayOut();
}

QString CItemPreviewPane::HtmlPageFile()
{
    // The folder's path is joined without adding a separator. An unknown folder gives an empty
    // name, which the callers treat as no file.
    const QString folder = ferry::systemTempFolder().path;
    return folder.isEmpty() ? QString() : folder + kHtmlPageName;
}

QString CItemPreviewPane::RtfBodyFile()
{
    const QString folder = ferry::workFolder().path;
    return folder.isEmpty() ? QString() : folder + shared::kRtfBodyFile.toString();
}

QString CItemPreviewPane::TextBodyFile()
{
    const QString folder = ferry::workFolder().path;
    return folder.isEmpty() ? QString() : folder + shared::kTextBodyFile.toString();
}

QString CItemPreviewPane::StatusRtf(int status)
{
    const StatusMessage *message = FindStatus(status);
    if (!message)
        return QString();
    // StatusNoItem takes the red colour entry; every other status takes blue.
    return kStatusPrefix.arg(message->red ? kRed : kBlue) + QString::fromLatin1(message->text) + kStatusSuffix;
}

QPixmap CItemPreviewPane::KindPicture(int kind)
{
    using namespace ferry::controls;
    switch (kind) {
    case KindMail: return LoadBitmap(BitmapMailKind);
    case KindCalendar: return LoadBitmap(BitmapCalendarKind);
    case KindTask: return LoadBitmap(BitmapTaskKind);
    case KindContact: return LoadBitmap(BitmapContactKind);
    case KindJournal: return LoadBitmap(BitmapJournalKind);
    default: return QPixmap();
    }
}

void CItemPreviewPane::SetPreviewText(const QString &text)
{
    // There is no repaint: paintEvent does not draw this text.
    RunOnOwnerThread(this, [this, text] { m_strPreviewText = text; });
}

void CItemPreviewPane::SetSubject(const QString &text)
{
    RunOnOwnerThread(this, [this, text] {
        // A tab in the subject is shown as a blank.
        m_strSubject = QString(text).replace(u'\t', u' ');
        update();
    });
}

void CItemPreviewPane::SetSender(const QString &text)
{
    RunOnOwnerThread(this, [this, text] {
        m_strSender = text;
        update();
    });
}

void CItemPreviewPane::SetDate(const QString &text)
{
    RunOnOwnerThread(this, [this, text] {
        m_strDate = text;
        update();
    });
}

void CItemPreviewPane::SetKind(int kind)
{
    RunOnOwnerThread(this, [this, kind] {
        m_nKind = kind;
        update();
    });
}

void CItemPreviewPane::ShowStatus(int status)
{
    RunOnOwnerThread(this, [this, status] { ApplyStatus(status); });
}

void CItemPreviewPane::ApplyStatus(int status)
{
    const StatusMessage *message = FindStatus(status);
    // An unknown status changes nothing, not even the body already shown.
    if (!message)
        return;
    if (status == StatusGenerating)
        RemovePreviewFiles(); // a new preview starts: nothing of an earlier one may show
    // Clearing the flag keeps a body still being read from emitting previewShown after this status
    // has replaced it.
    m_bBodyPending = false;
    m_bHtml = false;
    m_pHtml->hide();
    m_pRtf->show();
    if (message->resets) {
        m_nKind = KindNone;
        m_bHasAttachments = false;
    }
    m_pRtf->SetRtfText(StatusRtf(status));
    LayOut();
    update();
}

void CItemPreviewPane::ShowPreview(const QString &text, const QStringList &names, const QStringList &sizes,
                                   int isHtml)
{
    ApplyPreview(text, names, sizes, isHtml);
}

void CItemPreviewPane::ApplyPreview(const QString &text, const QStringList &names, const QStringList &sizes,
                                    int isHtml)
{
    m_strPreviewText = text;
    m_arrAttachNames = names;
    m_arrAttachSizes = sizes;
    m_bHtml = isHtml != 0;
    m_bBodyPending = false;
    const QString page = HtmlPageFile();
    // HTML is shown when the preview says so and there is text or a page file. An HTML preview
    // with neither goes to ShowBody, which, the text being empty, shows StatusNoBody.
    if (m_bHtml && (!text.isEmpty() || QFileInfo::exists(page))) {
        // The RTF viewer is told to drop its pending body before it is hidden.
        m_pRtf->DropPendingBody();
        m_pRtf->hide();
        m_pHtml->show();
        // The page file takes precedence over the text; without it the text is shown, and its
        // pictures may come from the temp folder.
        if (!page.isEmpty() && QFileInfo::exists(page))
            m_pHtml->Navigate(page);
        else
            m_pHtml->SetHtml(text, page.isEmpty() ? QString() : QFileInfo(page).absolutePath());
    } else {
        ShowBody(text);
    }
    // This comes only after Navigate has read the page and ShowBody has opened the body files;
    // removing them earlier would leave nothing to show.
    RemovePreviewFiles();
    FillAttachments(names, sizes);
    LayOut();
    update();
    // A body still being read defers previewShown to the bodyShown handler.
    if (m_pRtf->IsReadingBody())
        m_bBodyPending = true;
    else
        Q_EMIT previewShown();
}

// The body of a preview that is not HTML: the preview text, or its field lines
// and the formatted body the preview's conversion left. The body files are
// opened here, before their names go, and read with the text, apart from the
// window when they are large (so is a large text alone).
void CItemPreviewPane::ShowBody(const QString &text)
{
    // Empty text shows the no-body status instead, which keeps the kind and the attachments.
    if (text.isEmpty()) {
        ApplyStatus(StatusNoBody);
        return;
    }
    m_bHtml = false;
    m_pHtml->hide();
    m_pRtf->show();
    // Both are work files: what is no regular file of the work folder is not read.
    const auto open = [](const QString &path) {
        return path.isEmpty() ? nullptr : std::make_shared<ferry::OpenedWorkFile>(path);
    };
    const std::shared_ptr<ferry::OpenedWorkFile> plainFile = open(TextBodyFile());
    const std::shared_ptr<ferry::OpenedWorkFile> rtfFile = open(RtfBodyFile());
    // The size estimate for ShowRead: 1000 characters of text plus files of 4000 and 10000 bytes
    // give 2000 + 14000 = 16000 bytes. The shared pointers keep the opened files alive in the
    // reader after this returns and after their names are removed.
    const qsizetype bytes = text.size() * qsizetype(sizeof(QChar)) + (plainFile ? plainFile->size() : 0)
        + (rtfFile ? rtfFile->size() : 0);
    m_pRtf->ShowRead(bytes, [text, plainFile, rtfFile](QTextDocument *document, const std::atomic<bool> *stop) {
        ReadBody(text, plainFile.get(), rtfFile.get(), document, stop);
    });
}

void CItemPreviewPane::RemovePreviewFiles()
{
    // A missing file is no failure: QFile::remove just returns false.
    for (const QString &path : {HtmlPageFile(), RtfBodyFile(), TextBodyFile()})
        if (!path.isEmpty())
            QFile::remove(path);
}

void CItemPreviewPane::FillAttachments(const QStringList &names, const QStringList &sizes)
{
    m_pAttachments->clear();
    // This flag, not the list's count, decides whether LayOut shows the strip.
    m_bHasAttachments = !names.isEmpty();
    const CShellIcons shell;
    const CImageList *icons = shell.GetSystemImageList(1);
    for (qsizetype i = 0; i < names.size(); ++i) {
        // A size missing from sizes gives an empty string, so the text then ends in a blank.
        auto *item = new QListWidgetItem(names[i] + u' ' + sizes.value(i));
        // The shell picks the icon index by file name; Icon gives a null icon for an index outside
        // the list.
        item->setIcon(icons->Icon(shell.GetFileIconIndex(names[i], 1)));
        // Each one goes in front: the strip lists the attachments last first.
        m_pAttachments->insertItem(0, item);
    }
    // Nothing is left selected in the new list.
    m_pAttachments->setCurrentItem(nullptr);
}

QStringList CItemPreviewPane::AttachmentTexts() const
{
    // The texts come in strip order: attachments a, b and c give c, b, a.
    QStringList texts;
    for (int i = 0; i < m_pAttachments->count(); ++i)
        texts.append(m_pAttachments->item(i)->text());
    return texts;
}

CItemPreviewPane::HeaderPlaces CItemPreviewPane::HeaderLayout() const
{
    QFont bold = font();
    bold.setBold(true);
    // Rows are at least 20 pixels high, and higher when the bold font is taller.
    const int row = std::max(20, QFontMetrics(bold).height());
    // The date at the right, the sender left of it.
    const int dateWidth = std::max(150, fontMetrics().horizontalAdvance(m_strDate) + 1);
    HeaderPlaces places;
    // For a 600-wide pane, 20-high rows and a 150-wide date: the subject sits at (80, 20), 510
    // wide; the sender at (80, 40), 360 wide; the date at x 450 from y 50. With an 18-high date
    // the header is at least 70 (date bottom 67 plus 3), or kHeaderHeight if that is larger.
    places.subject = QRect(80, 20, std::max(0, width() - 80 - 10), row);
    places.sender = QRect(80, places.subject.bottom() + 1, std::max(0, width() - 80 - dateWidth - 10), row);
    places.date = QRect(width() - dateWidth, places.sender.top() + 10, dateWidth, std::max(18, fontMetrics().height()));
    places.height = std::max({kHeaderHeight, places.sender.bottom() + 3, places.date.bottom() + 3});
    return places;
}

int CItemPreviewPane::AttachmentStripHeight() const
{
    const int row = m_pAttachments->count() ? m_pAttachments->sizeHintForRow(0) : 0;
    // The strip gets room for one row, the frame on both sides and a horizontal scroll bar, since
    // it lists the attachments in one row without wrapping; it is never lower than
    // kAttachmentStripHeight.
    return std::max(kAttachmentStripHeight, row + 2 * m_pAttachments->frameWidth()
                                                + m_pAttachments->horizontalScrollBar()->sizeHint().height());
}

void CItemPreviewPane::LayOut()
{
    const int headerHeight = HeaderLayout().height;
    // The body starts below the header and, when it is shown, below the strip.
    int bodyTop = headerHeight;
    if (m_bHasAttachments) {
        const int strip = AttachmentStripHeight();
        m_pAttachments->setGeometry(0, headerHeight, width(), strip);
        m_pAttachments->show();
        bodyTop += strip;
    } else {
        m_pAttachments->hide();
    }
    const QRect body(0, bodyTop, width(), qMax(0, height() - bodyTop));
    // Both viewers get the same place; each path that shows one of them hides the other.
    m_pRtf->setGeometry(body);
    m_pHtml->setGeometry(body);
}

void CItemPreviewPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayOut();
}

void CItemPreviewPane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The whole pane is painted white; the viewers and the strip, as child widgets, cover it below
    // the header.
    painter.fillRect(rect(), Qt::white);
    QFont bold = font();
    bold.setBold(true);
    const HeaderPlaces places = HeaderLayout();

    painter.setFont(bold);
    painter.setPen(Qt::black);
    // The subject and the sender are cut short with an ellipsis to fit their places.
    painter.drawText(places.subject, Qt::AlignLeft | Qt::AlignTop,
                     QFontMetrics(bold).elidedText(m_strSubject, Qt::ElideRight, places.subject.width()));

    painter.setFont(font());
    painter.drawText(places.date, Qt::AlignLeft | Qt::AlignTop, m_strDate);

    painter.setFont(bold);
    painter.setPen(kSenderColour);
    painter.drawText(places.sender, Qt::AlignLeft | Qt::AlignTop,
                     QFontMetrics(bold).elidedText(m_strSender, Qt::ElideRight, places.sender.width()));

    painter.setPen(kRuleColour);
    // The rule lies two pixels above the end of the header, using the same header height from
    // HeaderLayout that LayOut uses.
    painter.drawLine(0, places.height - 2, width(), places.height - 2);

    const QPixmap picture = KindPicture(m_nKind);
    // The kind picture sits at (20, 10), left of the text that starts at x 80; KindNone and
    // unknown kinds draw nothing.
    if (!picture.isNull())
        painter.drawPixmap(20, 10, picture);
}
