/*
 * Walks a window's visible widgets and reports, one sentence each, texts that do not fit, cut list
 * cells, lists with no room for a row, and widgets that leave their parent or overlap a sibling.
 * CollectFaults drives the walk and asks TextFault, and through it ListFault, about each widget.
 * It descends only into plain containers. The file also supplies the test fonts and a guard that
 * sets the application font for a scope.
 */
#include "layout_faults.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

namespace layouttest {
namespace {

QString Name(const QWidget *widget)
{
    // Uses the object name when set, otherwise the class name, followed by up to 60 characters of
    // the shown text, so the sentence points at a widget one can find.
    QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                  : widget->objectName();
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    else if (const auto *box = qobject_cast<const QGroupBox *>(widget))
        text = box->title();
    if (!text.isEmpty())
        name += QStringLiteral(" \"%1\"").arg(text.left(60));
    return name;
}

QString SizeText(const QSize &size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

// Whether the widget only holds others, so that its children are checked one by one.
bool IsPlainContainer(const QWidget *widget)
{
    const QMetaObject *type = widget->metaObject();
    // QWidget and QFrame count only by exact type, so subclasses such as labels are checked, not
    // entered; group boxes and button boxes count with any subclass.
    return type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject
        || qobject_cast<const QGroupBox *>(widget) || qobject_cast<const QDialogButtonBox *>(widget);
}

// The room a push-button-like control gives its caption.
QRect CaptionRect(const QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // The contents rect the style gives a push button with this text, used for every kind of
    // button.
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
}

// What of a list with columns is cut off: its header's height, a column's
// caption, a cell's text (unless the cell's tooltip holds it whole).
QString ListFault(const QAbstractItemView *view)
{
    const QHeaderView *header = nullptr;
    const auto *tree = qobject_cast<const QTreeView *>(view);
    if (tree)
        header = tree->header();
    else if (const auto *table = qobject_cast<const QTableView *>(view))
        header = table->horizontalHeader();
    // Views without a horizontal header, such as a plain QListView, are not checked here.
    if (!header)
        return QString();
    QStringList faults;
    const QAbstractItemModel *model = view->model();
    if (header->isVisible() && header->height() < header->sizeHint().height())
        faults << QStringLiteral("header needs %1 px of height, has %2")
                      .arg(header->sizeHint().height())
                      .arg(header->height());
    // Below its header a list shows at least one row.
    const int row = model && model->rowCount() > 0 ? view->sizeHintForRow(0) : view->fontMetrics().height();
    if (header->isVisible() && view->height() < header->height() + row + 2 * view->frameWidth())
        faults << QStringLiteral("shows no row below its header: %1 px high").arg(view->height());
    // Without a model there are no captions or cells to check, so the loop does not run.
    for (int column = 0; model && column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const int width = header->sectionSize(column);
        const QString caption = model->headerData(column, Qt::Horizontal).toString();
        if (header->isVisible() && !caption.isEmpty() && header->sectionSizeHint(column) > width)
            faults << QStringLiteral("column \"%1\" needs %2 px for its caption, has %3")
                          .arg(caption).arg(header->sectionSizeHint(column)).arg(width);
        // The rows shown, at most a few hundred of them.
        for (int row = 0; row < std::min(model->rowCount(), 300); ++row) {
            const QModelIndex index = model->index(row, column);
            const QString text = index.data().toString();
            if (text.isEmpty() || view->indexWidget(index))
                continue;
            const QSize hint = view->sizeHintForIndex(index);
            int needed = hint.width();
            // In a tree with decorated roots the first shown column also gives up an indentation
            // for the branch marks.
            if (tree && column == header->logicalIndex(0) && tree->rootIsDecorated())
                needed += tree->indentation();
            // A list that wraps its cells' words may show the text on more lines,
            // when its row is tall enough for them.
            const bool wraps = tree ? tree->wordWrap() : static_cast<const QTableView *>(view)->wordWrap();
            if (needed > width && wraps) {
                const QFontMetrics metrics(index.data(Qt::FontRole).isValid() ? index.data(Qt::FontRole).value<QFont>()
                                                                             : view->font());
                // The room left for the text itself is the section width less the hint's padding
                // (hint width minus text advance). A 100 px section and a hint of 130 for 110 px
                // of text leave 80 px; it is never below 1.
                const int textRoom = std::max(1, width - (needed - metrics.horizontalAdvance(text)));
                const QRect wrapped = metrics.boundingRect(QRect(0, 0, textRoom, 1 << 20), Qt::TextWordWrap, text);
                // A wrapped text fits when no line is wider than that room and its height plus the
                // hint's vertical padding fits the cell's visible rect.
                if (wrapped.width() <= textRoom
                    && wrapped.height() + (hint.height() - metrics.height()) <= view->visualRect(index).height())
                    needed = width;
            }
            if (needed > width && index.data(Qt::ToolTipRole).toString() != text) {
                faults << QStringLiteral("column \"%1\" cuts \"%2\" (needs %3 px, has %4) and no tooltip holds it")
                              .arg(caption, text.left(60)).arg(needed).arg(width);
                // Only one cut cell is reported per column, so a long column gives one sentence
                // rather than hundreds.
                break;
            }
        }
    }
    return faults.join(QStringLiteral("; "));
}

QString TextFault(const QWidget *widget)
{
    const QSize size = widget->size();
    const QFontMetrics metrics = widget->fontMetrics();
    // A word-wrapped label is measured by the height it needs at its own width; any other label by
    // its minimum size in both directions.
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        if (label->text().isEmpty())
            return QString();
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            return needed > label->height()
                ? QStringLiteral("needs %1 px of height, has %2").arg(needed).arg(label->height())
                : QString();
        }
        const QSize needed = label->minimumSizeHint();
        return needed.width() > size.width() || needed.height() > size.height()
            ? QStringLiteral("needs %1, has %2").arg(SizeText(needed), SizeText(size))
            : QString();
    }
    // This comes before the general button case, which these also match, so box and caption are
    // measured together by sizeHint.
    if (qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QRadioButton *>(widget)) {
        const QSize needed = widget->sizeHint();
        return needed.width() > size.width() || needed.height() > size.height()
            ? QStringLiteral("needs %1, has %2").arg(SizeText(needed), SizeText(size))
            : QString();
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        if (button->text().isEmpty())
            return QString();
        const QRect room = CaptionRect(button);
        // A push button shows its caption on one line; the wizard's own
        // buttons wrap a caption wider than themselves.
        const QSize needed = qobject_cast<const QPushButton *>(widget)
            ? metrics.size(Qt::TextShowMnemonic, button->text())
            : metrics.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, button->text())
                  .size();
        // The comparison is with the caption room, not the whole button, so padding the style adds
        // cannot hide a cut.
        return needed.width() > room.width() || needed.height() > room.height()
            ? QStringLiteral("caption needs %1, has %2").arg(SizeText(needed), SizeText(room.size()))
            : QString();
    }
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget)) {
        // Only the height is checked here: the minimum one line of text needs.
        const int needed = widget->minimumSizeHint().height();
        return needed > size.height() ? QStringLiteral("needs %1 px of height, has %2").arg(needed).arg(size.height())
                                      : QString();
    }
    if (const auto *box = qobject_cast<const QGroupBox *>(widget)) {
        const QSize needed = box->minimumSizeHint();
        return needed.width() > size.width() || needed.height() > size.height()
            ? QStringLiteral("needs %1, has %2").arg(SizeText(needed), SizeText(size))
            : QString();
    }
    if (qobject_cast<const QProgressBar *>(widget)) {
        // One line of caption inside the frame.
        const int needed = metrics.height() + 2;
        return needed > size.height() ? QStringLiteral("needs %1 px of height, has %2").arg(needed).arg(size.height())
                                      : QString();
    }
    if (const auto *view = qobject_cast<const QAbstractItemView *>(widget))
        return ListFault(view);
    return QString();
}

void CollectFaults(const QWidget *container, QStringList *faults)
{
    QList<const QWidget *> shown;
    // Only direct, visible children that are not windows of their own; deeper ones are reached by
    // the recursion below.
    for (const QWidget *child : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && !child->isWindow())
            shown << child;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QWidget *widget = shown[i];
        const QRect place = widget->geometry();
        // Geometry is in the container's coordinates, so it is compared with the container's own
        // rect from (0, 0).
        if (!container->rect().contains(place))
            faults->append(QStringLiteral("%1 leaves its parent").arg(Name(widget)));
        // Each pair is compared once, j after i, so an overlap is reported once with the earlier
        // child named first.
        for (qsizetype j = i + 1; j < shown.size(); ++j)
            if (place.intersects(shown[j]->geometry()))
                faults->append(QStringLiteral("%1 overlaps %2").arg(Name(widget), Name(shown[j])));
        if (const QString fault = TextFault(widget); !fault.isEmpty())
            faults->append(QStringLiteral("%1 %2").arg(Name(widget), fault));
        // A compound control is judged whole by TextFault and never entered, so its inner parts
        // are not reported.
        if (IsPlainContainer(widget))
            CollectFaults(widget, faults);
    }
}

} // namespace

QList<TestFont> TestFonts()
{
    // The font the application starts with, the same family 3 points larger and
    // at 15 points.
    const QFont normal = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QFont larger = normal;
    // A font set in pixels has no point size, so it grows by 4 pixels instead.
    if (normal.pointSizeF() > 0)
        larger.setPointSizeF(normal.pointSizeF() + 3);
    else
        larger.setPixelSize(normal.pixelSize() + 4);
    const auto name = [](const QFont &font) {
        const QFontInfo shown(font);
        // QFontInfo gives the family and pixel size actually matched, so the trace shows what the
        // test really ran with.
        return QStringLiteral("%1, %2 px").arg(shown.family()).arg(shown.pixelSize());
    };
    QFont desktop = normal;
    desktop.setPointSizeF(15);
    // Three entries, the count kTestFontCount states.
    return {{name(normal), normal}, {name(larger), larger}, {name(desktop), desktop}};
}

// m_previous is taken in the initializer, before setFont runs, so the destructor puts back the
// earlier font.
ScopedApplicationFont::ScopedApplicationFont(const QFont &font) : m_previous(QApplication::font())
{
    QApplication::setFont(font);
}

ScopedApplicationFont::~ScopedApplicationFont()
{
    QApplication::setFont(m_previous);
}

QStringList LayoutFaults(const QWidget *container)
{
    QStringList faults;
    CollectFaults(container, &faults);
    return faults;
}

int WrappedTextHeight(const QFont &font, const QString &text, int width)
{
    // The 100000 px height only lets the text grow downward without limit; the width alone decides
    // the wrap.
    return QFontMetrics(font).boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height();
}

} // namespace layouttest
