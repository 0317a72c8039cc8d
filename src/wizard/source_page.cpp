/*
 * Builds the Standard Mode of the first wizard page: the source file list, the buttons that fill
 * it, the texts below it and the page's keyboard commands. The constructor creates every control,
 * connects each button to its On command and then calls CreateAdvancedControls for the hidden
 * Advanced Mode controls. StandardPlaces works out a rectangle for each Standard Mode control at a
 * given page size. PlaceControls applies those rectangles, and MinimumPageHeight measures them on
 * a tall probe page, so both read the same layout. Commands act on ListInUse, and OnPreview and
 * OnNext pass the chosen files to the main frame before it moves to the next page.
 */
#include "wizard/source_page.h"

#include "platform/msgbox/message_box.h"
#include "wizard/controls/hover_bitmap_button.h"
#include "wizard/controls/shell_icons.h"
#include "wizard/controls/tool_button.h"
#include "wizard/main_frame.h"
#include "wizard/modal_runner.h"
#include "wizard/network_path.h"
#include "wizard/target_dialogs.h"

#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>
#include <iterator>

namespace {

// A picture button; without pictures of its own it shows a caption, which reads
// shorter than its tool tip where the space is short.
CToolButton *PictureButton(const QString &caption, const QString &tip, const char *name, QWidget *parent)
{
    auto *button = new CToolButton(parent);
    button->setText(caption);
    button->SetTooltipText(tip);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// The texts below the list are Arial of 16 pixels (headings, bold) and 15
// pixels, drawn beside an application font of kDesignFontPixels; they grow with a
// larger application font.
constexpr int kDesignFontPixels = 12;

QLabel *Label(const QString &text, bool heading, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    const int designPixels = heading ? 16 : 15;
    const int applicationPixels = QFontInfo(label->font()).pixelSize();
    QFont font(QStringLiteral("Arial"));
    // The label's size grows with the application font but never drops below the design size. With
    // a 12 px application font a heading gets 16 px. At 18 px it gets 16 * 18 / 12 = 24. At 10 px
    // the product 13 loses to the max and it stays at 16.
    font.setPixelSize(std::max(designPixels, designPixels * applicationPixels / kDesignFontPixels));
    font.setBold(heading);
    label->setFont(font);
    label->setWordWrap(true);
    // Only WindowText is changed, so the label keeps the rest of its palette and just takes the
    // red or blue text colour.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QTreeWidget *FileList(const QStringList &columns, const QList<int> &widths, const char *name, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setRootIsDecorated(false);
    // Whole rows are selected and several may be selected at once, which is what OnRemove deletes
    // in one go.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setHeaderLabels(columns);
    // A list given fewer widths than columns leaves the remaining columns at their default width.
    for (int i = 0; i < widths.size(); ++i)
        list->setColumnWidth(i, widths[i]);
    return list;
}

// Where the page's controls start, right of the step panel.
constexpr int kContentLeft = 235;
// The height of the file buttons and of one row of the texts below the list, at
// their smallest; they are as tall as their texts need.
constexpr int kButtonRowHeight = 41;
constexpr int kTextRowHeight = 21;

const QColor kRed(255, 0, 0);
const QColor kBlue(4, 88, 182);

} // namespace

C1FenraWelcomeView::C1FenraWelcomeView(CMainFrame &frame, QWidget *parent)
    : CFenraCommonBaseView(frame, parent),
      m_pSmallImages(new CShellIcons),
      m_lstSources(FileList({QStringLiteral("File Path"), QStringLiteral("IP Address/Name")}, {400, 400}, "sources",
                            this)),
      m_lstJobs(FileList({QStringLiteral("File Path"), QStringLiteral("Server"), QStringLiteral("Saving Type"),
                          QStringLiteral("Server IP\\ User Name\\ Password or Saving Location")},
                         {270, 150, 100, 270}, "jobs", this)),
      m_btnAddFiles(PictureButton(QStringLiteral("Add NSF File(s)"), QStringLiteral("Add NSF File(s)"), "addFiles",
                                  this)),
      m_btnAddDomino(PictureButton(QStringLiteral("Add Domino Server NSF File(s)"),
                                   QStringLiteral("Add Domino Server NSF File(s)"), "addDomino", this)),
      m_btnSmartCloud(PictureButton(QStringLiteral("SmartCloud Note/Verse"), QStringLiteral("SmartCloud Note/Verse"),
                                    "smartCloud", this)),
      m_btnRemove(PictureButton(QStringLiteral("Remove File(s)"), QStringLiteral("Remove Selected NSF File(s)"),
                                "remove", this)),
      m_btnRemoveAll(PictureButton(QString(), QString(), "removeAll", this)),
      m_lblSource(Label(QStringLiteral("Source:-"), true, kRed, this)),
      m_lblSourceText(Label(QStringLiteral("Single or multiple local NSF / Domino / SmartCloud Notes/Verse"), false,
                            kBlue, this)),
      m_lblTarget(Label(QStringLiteral("Target:-"), true, kRed, this)),
      m_lblTargetText(Label(QStringLiteral("Outlook PST files and Exchange Mailboxes"), false, kBlue, this)),
      m_lblMapping(Label(QStringLiteral("Mapping:-"), true, kRed, this)),
      m_lblMappingText(Label(QStringLiteral("Automatic mapping of source to target"), false, kBlue, this)),
      m_lblMappingCsvText(Label(
          QStringLiteral("Manual mapping using CSV file (You can import or export CSV as per your requirement)"), false,
          kBlue, this))
{
    // The job list starts hidden and disabled. OnNext tests only whether it is enabled to choose
    // the Advanced path, so while it stays disabled Migrate always takes the Standard path.
    m_lstJobs->hide();
    m_lstJobs->setEnabled(false);
    // Reachable by keyboard only (M): removes every file.
    m_btnRemoveAll->hide();
    connect(m_btnAddFiles, &CToolButton::clicked, this, [this] { OnAddFiles(); });
    connect(m_btnAddDomino, &CToolButton::clicked, this, [this] { OnAddDominoFiles(); });
    connect(m_btnSmartCloud, &CToolButton::clicked, this, [this] { OnAddSmartCloudFiles(); });
    connect(m_btnRemove, &CToolButton::clicked, this, [this] { OnRemove(); });
    connect(m_btnRemoveAll, &CToolButton::clicked, this, [this] { OnRemoveAll(); });
    // This must run before the first PlaceControls, which is reached from OnPageActivated, because
    // PlaceControls positions the Advanced controls through pointers that start out as nullptr.
    CreateAdvancedControls();

    SetCurrentStep(0);
    HideStop();
    HideExit();
    HideBack();
    SetNextToExport();
    NextButton()->SetTooltipText(QStringLiteral("Start the conversion"));
    PreviewButton()->SetTooltipText(QStringLiteral("File Preview"));
}

// The page owns the icon list, which is created with new and has no Qt parent. OnPreview and
// OnNext hand the same pointer to the frame without giving it up.
C1FenraWelcomeView::~C1FenraWelcomeView()
{
    delete m_pSmallImages;
}

int C1FenraWelcomeView::OnPageActivated()
{
    Frame().m_nWizardStep = 1;
    // Setting m_nLayout to 2 turns on placement in resizeEvent. Before the page is first
    // activated, resizes leave the controls where they are.
    m_nLayout = 2;
    // The controls are placed before they are shown, so they never appear at their old or default
    // geometry.
    PlaceControls();
    m_lstSources->show();
    m_btnAddFiles->show();
    m_btnRemove->show();
    HideStop();
    HideBack();
    SetCurrentStep(0);
    ShowNext();
    ShowPreview();
    return 1;
}

void C1FenraWelcomeView::resizeEvent(QResizeEvent *event)
{
    // The base class handles the resize first; only then are the controls placed for the new size.
    CFenraCommonBaseView::resizeEvent(event);
    if (m_nLayout == 2)
        PlaceControls();
}

std::vector<std::pair<QWidget *, QRect>> C1FenraWelcomeView::StandardPlaces(QSize page) const
{
    const int cx = page.width(), cy = page.height();
    std::vector<std::pair<QWidget *, QRect>> places;
    const auto place = [&places](QWidget *widget, int left, int top, int right, int bottom) {
        // Callers pass exclusive right and bottom edges, and QRect takes inclusive corners, hence
        // the - 1. For example, left 235 and right 300 give a rectangle 65 pixels wide.
        places.emplace_back(widget, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    };

    // The file buttons share the row left of Preview: at their own widths from
    // cx - 880 when there is room; in a smaller window they narrow alike, from
    // the list's left edge on, and a caption that no longer fits wraps. The row
    // is as tall as the tallest caption needs, and Preview as tall as the row.
    const struct {
        CToolButton *button;
        int width;
        int gapAfter;
    } row[] = {{m_btnAddFiles, 180, 7}, {m_btnAddDomino, 225, 7}, {m_btnSmartCloud, 167, 11}, {m_btnRemove, 123, 0}};
    QRect preview = PreviewButtonPlace(page);
    const int rowRight = preview.left() - 5, rowLeft = std::max(cx - 880, kContentLeft);
    int gaps = 0, widths = 0;
    for (const auto &b : row) {
        gaps += b.gapAfter;
        widths += b.width;
    }
    // The buttons have a total width of 695 (180 + 225 + 167 + 123) and gaps of 25 (7 + 7 + 11).
    // If rowRight is 1000 and rowLeft is 320, then scale = (1000 - 320 - 25) / 695, about 0.942.
    // The capped scale of 1 keeps the buttons from ever being wider than their design widths.
    const double scale = std::min(1.0, double(rowRight - rowLeft - gaps) / widths);
    int lefts[std::size(row)], rights[std::size(row)];
    int rowHeight = kButtonRowHeight;
    // With the example scale, left = 1000 - 25 - 655 = 320, which is rowLeft. With a scale of 1
    // the row starts 720 pixels left of rowRight.
    int left = rowRight - gaps - int(widths * scale);
    for (size_t i = 0; i < std::size(row); ++i) {
        lefts[i] = left;
        // The last button ends exactly at rowRight, so the pixels lost when the scaled widths are
        // rounded down all go to it.
        rights[i] = i + 1 == std::size(row) ? rowRight : left + int(row[i].width * scale);
        // The row's height is only known once every caption has been measured at its width. That
        // is why the buttons are placed in a second loop, all at the same height.
        rowHeight = std::max(rowHeight, row[i].button->CaptionHeightForWidth(rights[i] - lefts[i]));
        left = rights[i] + row[i].gapAfter;
    }
    for (size_t i = 0; i < std::size(row); ++i)
        place(row[i].button, lefts[i], 10, rights[i], 10 + rowHeight);
    // Preview is grown to at least rowHeight + 1 but never shrunk below its own place.
    preview.setHeight(std::max(preview.height(), rowHeight + 1));
    places.emplace_back(PreviewButton(), preview);

    // The texts below the list, stacked from the bottom up. Beside the Migrate
    // button they end left of it, above it at the list's right edge; a row is as
    // tall as its texts need at their widths, and the list takes what is left
    // above them.
    const QRect next = NextButtonPlace(page);
    const int headings = std::max({m_lblSource->sizeHint().width(), m_lblTarget->sizeHint().width(),
                                   m_lblMapping->sizeHint().width()});
    // The text column starts 8 pixels right of the widest heading, which itself starts at 230, and
    // never left of 296. Headings 60 wide give 298; headings 50 wide give 288, which is raised to
    // 296.
    const int text = std::max(296, 230 + headings + 8);
    const auto placeRow = [&](QLabel *heading, QLabel *label, int bottom) {
        // A row whose bottom lies above Next's top spans to cx - 35. A row that reaches down
        // beside Next stops 8 pixels left of it.
        const int right = bottom < next.top() ? cx - 35 : next.left() - 8;
        const int headingHeight = heading ? std::max(kTextRowHeight, heading->heightForWidth(text - 230)) : 0;
        // A row is as tall as the tallest of three heights: the 21-pixel minimum, the wrapped
        // heading and the wrapped text. The CSV row has no heading, so its heading height is 0.
        const int top = bottom - std::max({kTextRowHeight, headingHeight, label->heightForWidth(right - text)});
        if (heading)
            place(heading, 230, top, text, top + headingHeight);
        place(label, text, top, right, bottom);
        return top;
    };
    // Each call returns the top of its row, and that top becomes the bottom of the row above it,
    // leaving gaps of 1, 3 and 3 pixels.
    const int csvTop = placeRow(nullptr, m_lblMappingCsvText, cy - 8);
    const int mappingTop = placeRow(m_lblMapping, m_lblMappingText, csvTop - 1);
    const int targetTop = placeRow(m_lblTarget, m_lblTargetText, mappingTop - 3);
    const int sourceTop = placeRow(m_lblSource, m_lblSourceText, targetTop - 3);
    // The list takes whatever height lies between Preview and the Source row. MinimumPageHeight
    // reads the list's height from exactly this rectangle.
    place(m_lstSources, kContentLeft, preview.bottom() + 7, cx - 35, sourceTop - 11);
    return places;
}

int C1FenraWelcomeView::MinimumPageHeight(int width) const
{
    // Everything but the list has its height at a width; the list takes what
    // the page's height leaves, and shows at least its header and two rows.
    constexpr int kProbeHeight = 2000;
    int listHeight = 0;
    // Everything but the list has a fixed height at a given width, so the probe height minus the
    // list's height is what the other controls need. For example, if the list gets 1700 of the
    // 2000 pixels, the rest need 300.
    for (const auto &[widget, place] : StandardPlaces(QSize(width, kProbeHeight)))
        if (widget == m_lstSources)
            listHeight = place.height();
    const int row = std::max(m_lstSources->fontMetrics().height(), m_lstSources->iconSize().height()) + 4;
    // For example, a 25-pixel header, two rows of max(16, 16) + 4 = 20 pixels and a 1-pixel frame
    // give 25 + 40 + 2 = 67. Added to the 300 above, that makes a minimum of 367.
    const int leastList = m_lstSources->header()->sizeHint().height() + 2 * row + 2 * m_lstSources->frameWidth();
    return std::max(CFenraCommonBaseView::MinimumPageHeight(width), kProbeHeight - listHeight + leastList);
}

void C1FenraWelcomeView::PlaceControls()
{
    const int cx = width(), cy = height();
    const auto place = [](QWidget *widget, int left, int top, int right, int bottom) {
        widget->setGeometry(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    };
    // The Standard controls take exactly the rectangles that MinimumPageHeight measured, so the
    // list's minimum height holds.
    for (const auto &[widget, rect] : StandardPlaces(size()))
        widget->setGeometry(rect);

    // The Advanced Mode's controls: the mode choice and the CSV row above the job list.
    const int h = cy - cy / 2;
    place(m_grpStandard, 230, 58, cx - 30, h - 60);
    place(m_radStandard, 240, h - 50, 400, h - 30);
    place(m_radAdvanced, 410, h - 50, 570, h - 30);
    place(m_lblMode, 580, h - 50, cx - 35, h - 30);
    place(m_grpAdvanced, 230, h - 25, cx - 30, cy - 80);
    place(m_lblBrowse, 240, h + 10, 350, h + 35);
    place(m_edtCsvPath, 355, h + 10, cx - 400, h + 35);
    place(m_btnBrowse, cx - 395, h + 5, cx - 300, h + 40);
    place(m_btnAddModify, cx - 295, h + 5, cx - 200, h + 40);
    place(m_btnAdvancedDomino, cx - 195, h + 5, cx - 100, h + 40);
    place(m_btnAdvancedRemove, cx - 95, h + 5, cx - 35, h + 40);
    place(m_lstJobs, 235, h + 50, cx - 35, cy - 85);
    place(m_lnkAdvancedHelp, 235, cy - 80, 600, cy - 62);
    place(m_lnkExchangeHelp, 235, cy - 60, cx - 35, cy - 42);
    place(m_lnkSampleCsv, 235, cy - 40, 400, cy - 22);
}

QTreeWidget *C1FenraWelcomeView::ListInUse() const
{
    return m_bAdvanced ? m_lstJobs : m_lstSources;
}

QTreeWidgetItem *C1FenraWelcomeView::AppendRow(QTreeWidget *list, const QString &path, const QString &server)
{
    auto *row = new QTreeWidgetItem(list, {path, server});
    // The icon is the system's small icon for the file's type, looked up by path. Only the first
    // column carries it.
    row->setIcon(0, m_pSmallImages->GetSystemImageList()->Icon(m_pSmallImages->GetFileIconIndex(path)));
    return row;
}

// ---- Files ----

void C1FenraWelcomeView::OnAddFiles()
{
    // The A key reaches this even while the Add button is disabled, so the mode is tested here as
    // well.
    if (m_bAdvanced)
        return;
    const QStringList chosen = ferry::wizard::AskOpenFileNames(
        this, {QStringLiteral("Select NSF File(s)"), QStringLiteral("NSF File(*.nsf)"), true});
    for (const QString &path : chosen) {
        bool listed = false;
        for (int i = 0; i < m_lstSources->topLevelItemCount() && !listed; ++i)
            listed = m_lstSources->topLevelItem(i)->text(0) == path;
        if (listed)
            ferry::showInformation(path + QStringLiteral(" already exist in the list."));
        else if (!path.toUpper().contains(QLatin1String(".NSF")))
            ferry::showInformation(path + QStringLiteral(" is not an NSF file and was not added."));
        else
            AppendRow(m_lstSources, path, QString());
    }
    // A cancelled dialog returns no files, so no network warning is shown.
    if (chosen.isEmpty())
        return;
    // The whole list is searched, not only the files just added, so an earlier network file brings
    // the warning back on each add. The warning is shown at most once per add.
    for (int i = 0; i < m_lstSources->topLevelItemCount(); ++i)
        if (IsNetworkPath(m_lstSources->topLevelItem(i)->text(0))) {
            ferry::showInformation(QStringLiteral("You are selecting the file from network. \r\nIt's advisable to copy the file to "
                                "local computer for better saving results "));
            break;
        }
}

void C1FenraWelcomeView::OnAddDominoFiles()
{
    RunDominoFileSelection(Frame(), false);
}

void C1FenraWelcomeView::OnAddSmartCloudFiles()
{
    RunDominoFileSelection(Frame(), true);
}

void C1FenraWelcomeView::OnServerFiles(const QString &serverName, const QStringList &paths)
{
    // The server name is cut to 1023 characters. It is cut before the duplicate test, so two names
    // that share their first 1023 characters count as the same server.
    const QString server = serverName.left(1023);
    QTreeWidget *list = ListInUse();
    for (const QString &path : paths) {
        bool listed = false;
        for (int i = 0; i < list->topLevelItemCount() && !listed; ++i)
            listed = list->topLevelItem(i)->text(0) == path && list->topLevelItem(i)->text(1) == server;
        if (listed)
            continue;
        AppendRow(list, path, server);
        if (m_bAdvanced)
            m_bRowServersGiven = 1;
    }
}

void C1FenraWelcomeView::OnRemove()
{
    QTreeWidget *list = ListInUse();
    if (list->topLevelItemCount() == 0) {
        ferry::showInformation(QStringLiteral("There are no NSF File(s) in the list to remove."));
        return;
    }
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    if (selected.isEmpty()) {
        ferry::showInformation(QStringLiteral("Please select file to remove."));
        return;
    }
    // Deleting an item also takes it out of its list. The count checked next reflects the removal.
    qDeleteAll(selected);
    if (list->topLevelItemCount() == 0)
        m_edtCsvPath->clear();
}

void C1FenraWelcomeView::OnRemoveAll()
{
    // This acts only on the source list, even in Advanced Mode.
    if (m_lstSources->topLevelItemCount() == 0) {
        ferry::showInformation(QStringLiteral("There are no NSF File(s) in the list to remove."));
        return;
    }
    m_lstSources->clear();
}

// ---- Preview and Migrate ----

void C1FenraWelcomeView::OnPreview()
{
    // The icon list goes to the frame before any check, so even a refused preview leaves it set.
    Frame().SetSmallIconList(m_pSmallImages);
    if (m_lstSources->topLevelItemCount() == 0) {
        ferry::showInformation(QStringLiteral("There are no NSF File(s) in the list to see preview."));
        return;
    }
    // Preview takes the current row, not the selection. With no current row nothing happens and no
    // message is shown.
    const QTreeWidgetItem *row = m_lstSources->currentItem();
    if (!row)
        return;
    const QString path = row->text(0), server = row->text(1);
    if (!server.isEmpty()) {
        ferry::showInformation(QStringLiteral("You can preview the local NSF files only.,\r\n If you want to preview the domino files, "
                            "then please copy these files locally.  Click the Migrate button to process the "
                            "conversion without preview."));
        return;
    }
    if (!path.toUpper().contains(QLatin1String(".NSF"))) {
        ferry::showInformation(QStringLiteral("Please enter .NSF file."));
        return;
    }
    // The frame gets the path and its server, which is always empty here, before it moves to the
    // next page.
    Frame().SetSourceMode(1);
    Frame().SetSourcePath(path);
    Frame().SetSourceServer(server);
    Frame().GoToNextPage(0);
}

void C1FenraWelcomeView::OnNext()
{
    Frame().SetSmallIconList(m_pSmallImages);
    // The job list is enabled only in Advanced Mode (OnModeChanged), so its state chooses the
    // path.
    if (m_lstJobs->isEnabled()) {
        AdvancedMigrate();
        return;
    }
    // The source list is disabled while Advanced Mode is on. In that state a Migrate that did not
    // take the Advanced path does nothing.
    if (!m_lstSources->isEnabled())
        return;
    if (m_lstSources->topLevelItemCount() == 0) {
        ferry::showInformation(QStringLiteral("Please add file to convert and then click on Migrate button"));
        return;
    }
    QStringList sources, servers;
    // Both lists follow the list's order, so entry i of servers belongs to entry i of sources.
    for (int i = 0; i < m_lstSources->topLevelItemCount(); ++i) {
        sources << m_lstSources->topLevelItem(i)->text(0);
        servers << m_lstSources->topLevelItem(i)->text(1);
    }
    // When the target dialogs are not completed, the page stays as it is and nothing is passed on.
    if (!RunListMigrateDialogs(Frame(), sources, servers))
        return;
    Frame().SetSourceMode(2);
    Frame().GoToNextPage(1);
}

// ---- Keys ----

bool C1FenraWelcomeView::RunFocusedAction()
{
    const QWidget *focus = QApplication::focusWidget();
    // The SmartCloud button is not in this chain. Enter on it returns false, so the key is left to
    // the rest of the key handling.
    if (focus == m_btnAddFiles)
        OnAddFiles();
    else if (focus == m_btnAddDomino)
        OnAddDominoFiles();
    else if (focus == m_btnRemove)
        OnRemove();
    else if (focus == m_btnRemoveAll)
        OnRemoveAll();
    else if (focus == PreviewButton())
        OnPreview();
    else if (focus == NextButton())
        OnNext();
    else
        return false;
    return true;
}

void C1FenraWelcomeView::MoveFocusAlongRing(int *counter, const QList<QWidget *> &ring)
{
    // The counter, not the real focus, picks the next control. After a mouse click, Tab still
    // moves on from where the counter left off. The counter wraps modulo the ring's size, so it
    // stays a valid index for the one ring each caller always passes with it.
    ring[*counter]->setFocus(Qt::TabFocusReason);
    *counter = (*counter + 1) % int(ring.size());
}

bool C1FenraWelcomeView::RunLetterCommand(int key)
{
    // No modifier is checked, so Alt with a letter runs the same command.
    switch (key) {
    case Qt::Key_A:
        m_btnAddFiles->setFocus();
        OnAddFiles();
        return true;
    case Qt::Key_D:
        m_btnAddDomino->setFocus();
        OnAddDominoFiles();
        return true;
    case Qt::Key_R:
        m_btnRemove->setFocus();
        OnRemove();
        return true;
    case Qt::Key_M:
        // M moves no focus and leaves it where it is.
        OnRemoveAll();
        return true;
    case Qt::Key_E:
        OnNext();
        return true;
    default:
        return false;
    }
}

bool C1FenraWelcomeView::PreTranslateKey(QKeyEvent *event)
{
    const int key = event->key();
    const bool alt = event->modifiers() & Qt::AltModifier;
    switch (key) {
    // P runs Preview with or without Alt.
    case Qt::Key_P:
        OnPreview();
        return true;
    case Qt::Key_M:
        // Alt+M is not taken here (false), unlike the other letters, which reach the default
        // branch with Alt too.
        return !alt && RunLetterCommand(key);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return !alt && RunFocusedAction();
    case Qt::Key_Tab:
        if (alt)
            return false;
        // This ring of six includes the hidden Remove All button and has its own counter.
        MoveFocusAlongRing(&m_nEnterTabCounter,
                           {m_btnAddFiles, m_btnAddDomino, m_btnRemove, m_btnRemoveAll, PreviewButton(), NextButton()});
        return true;
    default:
        return RunLetterCommand(key);
    }
}

bool C1FenraWelcomeView::OnForwardedKey(int key, bool alt)
{
    // This path does not handle P, so P goes on to RunLetterCommand, which returns false for it. M
    // runs here even with Alt.
    if (!alt && (key == Qt::Key_Return || key == Qt::Key_Enter))
        return RunFocusedAction();
    if (!alt && key == Qt::Key_Tab) {
        // This ring of five leaves out Remove All and keeps its own counter, apart from the ring
        // in PreTranslateKey.
        MoveFocusAlongRing(&m_nForwardedTabCounter,
                           {m_btnAddFiles, m_btnAddDomino, m_btnRemove, PreviewButton(), NextButton()});
        return true;
    }
    return RunLetterCommand(key);
}
