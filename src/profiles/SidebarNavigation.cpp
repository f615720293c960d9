#include "SidebarNavigation.h"

#include "SectionHeader.h"
#include "SidebarRow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// As long as a person takes between the letters of one word; after a pause, letters start a new
// search.
constexpr int typingPause = 1000;

bool isRowLine(const QWidget* line)
{
    return qobject_cast<const SidebarRow*>(line);
}

QString nameOfLine(const QWidget* line)
{
    if (const auto* row = qobject_cast<const SidebarRow*>(line)) {
        return row->name();
    }
    if (const auto* header = qobject_cast<const SectionHeader*>(line)) {
        return header->projectName();
    }
    return {};
}

// Letters, digits and signs, typed without Control or Alt, search; Space chooses a row.
bool isSearchText(const QKeyEvent& key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    const QString text = key.text();
    return !text.isEmpty() && !text.at(0).isSpace() && text.at(0).isPrint();
}

// The same letter again and again goes from one line with it to the next, as in a list.
bool isOneLetterRepeated(const QString& typed)
{
    return typed.size() > 1 && typed.count(typed.at(0), Qt::CaseInsensitive) == typed.size();
}

} // namespace

SidebarNavigation::SidebarNavigation(QScrollArea* sidebar, QObject* parent)
    : QObject(parent), m_sidebar(sidebar), m_typedReset(new QTimer(this))
{
    m_typedReset->setObjectName(u"typeAheadReset"_s);
    m_typedReset->setSingleShot(true);
    m_typedReset->setInterval(typingPause);
    connect(m_typedReset, &QTimer::timeout, this, [this] { m_typed.clear(); });
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { followFocus(now); });
}

void SidebarNavigation::setLines(const QList<QWidget*>& lines)
{
    for (QWidget* line : lines) {
        if (!m_lines.contains(line)) {
            line->installEventFilter(this);
        }
    }
    m_lines = lines;
    updateTabStops();
}

void SidebarNavigation::setCurrent(QWidget* line)
{
    m_current = line;
    updateTabStops();
}

QWidget* SidebarNavigation::lineOf(QWidget* widget) const
{
    if (!m_sidebar) {
        return nullptr;
    }
    const QWidget* linesWidget = m_sidebar->widget();
    for (QWidget* at = widget; at; at = at->parentWidget()) {
        if (at->parentWidget() == linesWidget) {
            return qobject_cast<SidebarRow*>(at) || qobject_cast<SectionHeader*>(at) ? at : nullptr;
        }
    }
    return nullptr;
}

void SidebarNavigation::followFocus(QWidget* now)
{
    // A header's button is no line of its own: a click on it, or the keyboard given back to it
    // after its dialog, leaves the current line as it is (the new profile's row, say).
    if (!now || now == m_current || lineOf(now) != now) {
        return;
    }
    m_current = now;
    updateTabStops();
}

QList<QWidget*> SidebarNavigation::shownLines() const
{
    QList<QWidget*> shown;
    for (QWidget* line : m_lines) {
        if (!line->isHidden()) {
            shown.append(line);
        }
    }
    return shown;
}

QList<QWidget*> SidebarNavigation::shownLevelOf(const QWidget* line) const
{
    const bool rows = isRowLine(line);
    QList<QWidget*> level;
    for (QWidget* shown : shownLines()) {
        if (isRowLine(shown) == rows) {
            level.append(shown);
        }
    }
    return level;
}

QWidget* SidebarNavigation::tabStop() const
{
    if (m_current && !m_current->isHidden() && m_lines.contains(m_current.data())) {
        return m_current;
    }
    const QList<QWidget*> shown = shownLines();
    for (QWidget* line : shown) {
        if (isRowLine(line)) {
            return line;
        }
    }
    return shown.value(0);
}

void SidebarNavigation::updateTabStops()
{
    const QWidget* stop = tabStop();
    for (QWidget* line : std::as_const(m_lines)) {
        const bool takesTab = line == stop;
        line->setFocusPolicy(takesTab || line->hasFocus() ? Qt::StrongFocus : Qt::ClickFocus);
        if (const auto* header = qobject_cast<SectionHeader*>(line)) {
            for (QWidget* button : header->focusOrder()) {
                button->setFocusPolicy(takesTab ? Qt::StrongFocus : Qt::ClickFocus);
            }
        }
    }
}

bool SidebarNavigation::focusTabStop()
{
    QWidget* stop = tabStop();
    if (!stop) {
        return false;
    }
    stop->setFocus(Qt::OtherFocusReason);
    m_sidebar->ensureWidgetVisible(stop, 0, 0);
    return true;
}

bool SidebarNavigation::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !m_lines.contains(watched)) {
        return false;
    }
    return handleKey(static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event));
}

bool SidebarNavigation::handleKey(QWidget* line, const QKeyEvent& key)
{
    const bool onRow = isRowLine(line);
    const QList<QWidget*> level = shownLevelOf(line);
    const qsizetype at = level.indexOf(line);
    QWidget* next = nullptr;
    switch (key.key()) {
    case Qt::Key_Up:
        next = level.value(at - 1);
        break;
    case Qt::Key_Down:
        next = level.value(at + 1);
        break;
    case Qt::Key_Home:
        next = level.value(0);
        break;
    case Qt::Key_End:
        next = level.value(level.size() - 1);
        break;
    case Qt::Key_PageUp:
        next = pageFrom(line, -1);
        break;
    case Qt::Key_PageDown:
        next = pageFrom(line, 1);
        break;
    case Qt::Key_Left:
        next = onRow ? headerOf(line) : nullptr;
        break;
    case Qt::Key_Right:
        next = onRow ? nullptr : firstRowOf(line);
        break;
    case Qt::Key_Escape:
        Q_EMIT escapePressed();
        return true;
    case Qt::Key_F10:
        if (key.modifiers() != Qt::ShiftModifier) {
            return false;
        }
        {
            // The desktop's other key for a context menu, beside the menu key.
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(0, line->height()),
                                   line->mapToGlobal(QPoint(0, line->height())));
            QApplication::sendEvent(line, &menu);
        }
        return true;
    default:
        if (!isSearchText(key)) {
            return false;
        }
        findTyped(line, key.text());
        return true;
    }
    // A walk that ends at the first or last line stays there: the key is still the sidebar's,
    // not the scroll area's.
    if (next && next != line) {
        reach(next);
    }
    return true;
}

bool SidebarNavigation::findTyped(QWidget* from, const QString& text)
{
    if (!m_typedReset->isActive()) {
        m_typed.clear();
    }
    m_typed += text;
    m_typedReset->start();
    const bool repeated = isOneLetterRepeated(m_typed);
    const QString prefix = repeated ? m_typed.left(1) : m_typed;
    // A new letter looks on from the next line, so that it goes on to another line with it; a
    // longer word may still be the current line's.
    const QList<QWidget*> shown = shownLines();
    const qsizetype start = shown.indexOf(from);
    const qsizetype skip = prefix.size() == 1 ? 1 : 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QWidget* line = shown.at((qMax<qsizetype>(start, 0) + skip + i) % shown.size());
        if (nameOfLine(line).startsWith(prefix, Qt::CaseInsensitive)) {
            if (line != from) {
                reach(line);
            }
            return true;
        }
    }
    return false;
}

QWidget* SidebarNavigation::headerOf(QWidget* row) const
{
    QWidget* header = nullptr;
    for (QWidget* line : m_lines) {
        if (line == row) {
            return header;
        }
        if (!isRowLine(line)) {
            header = line;
        }
    }
    return nullptr;
}

QWidget* SidebarNavigation::firstRowOf(QWidget* header) const
{
    const qsizetype at = m_lines.indexOf(header);
    QWidget* next = m_lines.value(at + 1);
    return next && isRowLine(next) && !next->isHidden() ? next : nullptr;
}

QWidget* SidebarNavigation::pageFrom(QWidget* line, int direction) const
{
    const QList<QWidget*> level = shownLevelOf(line);
    const qsizetype at = level.indexOf(line);
    // As far as the lines in sight reach, and at least one line.
    const int reach = qMax(0, m_sidebar->viewport()->height() - line->height());
    QWidget* target = level.value(at + direction);
    for (qsizetype i = at + direction; i >= 0 && i < level.size(); i += direction) {
        if (qAbs(level.at(i)->y() - line->y()) > reach) {
            break;
        }
        target = level.at(i);
    }
    return target;
}

void SidebarNavigation::reach(QWidget* line)
{
    line->setFocus(Qt::OtherFocusReason);
    m_sidebar->ensureWidgetVisible(line, 0, 0);
    if (auto* row = qobject_cast<SidebarRow*>(line)) {
        Q_EMIT rowReached(row);
    }
}
