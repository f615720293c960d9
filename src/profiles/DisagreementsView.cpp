#include "DisagreementsView.h"

#include "ApplicationAccessible.h"
#include "Disagreements.h"
#include "InterfaceStyle.h"
#include "PaletteTone.h"
#include "PlainToolTip.h"
#include "Spacing.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int viewWidth = 540;
constexpr int listMaximumHeight = 260;
constexpr int lineRole = Qt::UserRole;

// The order is shared by three places: the strings in row(), the header labels and the section
// widths in list(). A column moved here has to move there too.
enum Column
{
    lineColumn,
    keyColumn,
    readersColumn,
    reasonColumn,
};

QFont monospaced(int pixels)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixels);
    return font;
}

QTreeWidgetItem* row(const Disagreement& disagreement)
{
    // Never a value: the row names what is read otherwise, not what it holds, and text that is
    // not a name is not shown at all.
    auto* item = new QTreeWidgetItem({DotEnv::Disagreements::lineText(disagreement),
                                      DotEnv::Disagreements::keyText(disagreement),
                                      DotEnv::Disagreements::readerNames(disagreement.readers),
                                      DotEnv::Disagreements::causeText(disagreement)});
    item->setData(lineColumn, lineRole, disagreement.line);
    // In the key's own face only where it is a key: the words that stand for other text are not.
    if (DotEnv::Disagreements::isName(disagreement.key)) {
        item->setFont(keyColumn, monospaced(11));
    } else {
        QFont words = InterfaceStyle::font(11);
        words.setItalic(true);
        item->setFont(keyColumn, words);
    }
    // Five readers do not fit their column: the whole list is a pointer's rest away.
    for (const Column column : {keyColumn, readersColumn, reasonColumn}) {
        item->setToolTip(column, plainToolTip(item->text(column)));
    }
    return item;
}

// Open as a popover, the view is a window of its own to a screen reader, not an anonymous frame.
// Asked each time: the view becomes a window after it was made.
class PopoverAccessible : public QAccessibleWidget
{
public:
    explicit PopoverAccessible(QWidget* view) : QAccessibleWidget(view) {}

    QAccessible::Role role() const override
    {
        return widget()->isWindow() ? QAccessible::Window : QAccessible::Grouping;
    }
};

QAccessibleInterface* popoverAccessible(const QString& className, QObject* object)
{
    if (className != u"DisagreementsView" || !object || !object->isWidgetType()) {
        return nullptr;
    }
    return new PopoverAccessible(static_cast<QWidget*>(object));
}

void installPopoverAccessible()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(popoverAccessible);
    }
    installed = true;
    ApplicationAccessible::install();
}

} // namespace

DisagreementsView::DisagreementsView(const QList<Disagreement>& disagreements, QWidget* parent)
    : QFrame(parent)
{
    installPopoverAccessible();
    setObjectName(u"disagreementsView"_s);
    setFixedWidth(viewWidth);

    QLabel* title = PaletteTone::label(tr("Read differently elsewhere"),
                                       InterfaceStyle::font(13, QFont::DemiBold),
                                       InterfaceStyle::primary, this);
    title->setObjectName(u"disagreementsTitle"_s);
    QLabel* reason = PaletteTone::label(tr("Other programs that load .env files read these lines "
                                           "otherwise than quorvel run does."),
                                        InterfaceStyle::font(11), InterfaceStyle::secondary, this);
    reason->setObjectName(u"disagreementsReason"_s);
    reason->setWordWrap(true);
    setAccessibleName(title->text());
    setAccessibleDescription(reason->text());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Spacing::section, Spacing::section, Spacing::section,
                               Spacing::section);
    layout->setSpacing(Spacing::wide);
    layout->addWidget(title);
    layout->addWidget(reason);
    layout->addWidget(list(disagreements));
}

QTreeWidget* DisagreementsView::list(const QList<Disagreement>& disagreements)
{
    // A list view, not a widget per row: a long profile can have thousands of such lines.
    m_list = new QTreeWidget(this);
    m_list->setObjectName(u"disagreementList"_s);
    m_list->setAccessibleName(tr("Lines read differently elsewhere"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAlternatingRowColors(true);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFont(InterfaceStyle::font(11));
    m_list->setHeaderLabels({tr("Line"), tr("Key"), tr("Read otherwise by"), tr("Because of")});
    QList<QTreeWidgetItem*> rows;
    rows.reserve(disagreements.size());
    for (const Disagreement& disagreement : disagreements) {
        rows.append(row(disagreement));
    }
    m_list->addTopLevelItems(rows);

    QHeaderView* header = m_list->header();
    header->setStretchLastSection(true);
    header->setSectionsMovable(false);
    const QFontMetrics metrics(m_list->font());
    // Wide enough for a line number and for the row of a file that is not read at all.
    header->resizeSection(lineColumn, std::max(metrics.horizontalAdvance(u"Line 0000"_s),
                                               metrics.horizontalAdvance(u"whole file  "_s)));
    header->resizeSection(keyColumn, viewWidth / 4);
    header->resizeSection(readersColumn, viewWidth * 2 / 5);

    const int rowHeight = rows.isEmpty() ? 0 : m_list->sizeHintForRow(0);
    const int content =
        header->sizeHint().height() + rowHeight * int(rows.size()) + 2 * m_list->frameWidth() + 2;
    m_list->setFixedHeight(qMin(content, listMaximumHeight));
    if (!rows.isEmpty()) {
        m_list->setCurrentItem(rows.first());
    }

    connect(m_list, &QTreeWidget::itemClicked, this, &DisagreementsView::choose);
    connect(m_list, &QTreeWidget::itemActivated, this, &DisagreementsView::choose);
    return m_list;
}

void DisagreementsView::choose(const QTreeWidgetItem* item)
{
    if (item) {
        Q_EMIT lineChosen(item->data(lineColumn, lineRole).toInt());
    }
}

void DisagreementsView::showEvent(QShowEvent* event)
{
    // The focus goes to the list here and not in the constructor, as it is the showing that makes
    // the arrow keys and Return useful.
    QFrame::showEvent(event);
    m_list->setFocus();
}
