/*
 * Lays out a project's profiles as clickable segments, at most three to a row, and slides a lit
 * face beneath the active one. showProfiles is the way in: it keeps or makes the segments, places
 * them and then moves the face. The face takes its target from the active segment's geometry, so
 * placing has to come before moving. A resize repeats these two steps without the animation.
 */
#include "SegmentGrid.h"

#include "InterfaceStyle.h"
#include "ProfileSegment.h"
#include "Project.h"
#include "ReducedMotion.h"
#include "Spacing.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

constexpr int maximumColumns = 3;
constexpr int margin = Spacing::hairline;
constexpr int cellHeight = 24;
constexpr int minimumCellWidth = 10;

// The lit face beneath the active segment, with a soft shadow along its lower edge.
class LitFace : public QWidget
{
public:
    explicit LitFace(QWidget* parent) : QWidget(parent)
    {
        setObjectName(u"litSegment"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shadow;
        shadow.addRoundedRect(QRectF(rect()), 7, 7);
        painter.fillPath(shadow, QColor(0, 0, 0, 31));
        QPainterPath face;
        // The face ends one pixel above the shadow's lower edge: in a widget 24 pixels high it
        // covers 23, and the last row shows the shadow alone.
        face.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -1), 7, 7);
        painter.fillPath(face, InterfaceStyle::isDark(this) ? QColor(255, 255, 255, 41)
                                                            : QColor(Qt::white));
    }
};

} // namespace

// The face is the first child, so segments made later are stacked above it and draw their content
// over it.
SegmentGrid::SegmentGrid(QWidget* parent) : QWidget(parent), m_lit(new LitFace(this))
{
    m_lit->hide();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_slide.setDuration(340);
    // A spring with a little bounce: overshoots by a few per cent and settles.
    QEasingCurve spring(QEasingCurve::OutBack);
    spring.setOvershoot(0.9);
    m_slide.setEasingCurve(spring);
    connect(&m_slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_lit->setGeometry(value.toRect()); });
}

void SegmentGrid::showProfiles(const Project& project)
{
    QList<ProfileSegment*> segments;
    for (const QString& name : project.profiles) {
        // A segment that is used again leaves m_segments here, so what remains after the loop
        // belongs to profiles that are gone.
        ProfileSegment* segment = takeOrMakeSegment(name);
        segment->showState(project.active == name, project.isProtected(name));
        segments.append(segment);
    }
    // Only a profile that is gone takes its segment along; no click runs in it then.
    qDeleteAll(m_segments);
    m_segments = segments;
    m_redTint = project.active && InterfaceStyle::isRedClass(*project.active);
    // The size hints depend on the number of segments and their widths, so the layout has to ask
    // for them again.
    updateGeometry();
    placeSegments();
    moveLit(true);
    update();
}

// Removes the segment it finds from m_segments, which saves it from the deletion in showProfiles.
// A name listed twice finds nothing the second time and gets a segment of its own.
ProfileSegment* SegmentGrid::takeOrMakeSegment(const QString& name)
{
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        if (m_segments[i]->name() == name) {
            return m_segments.takeAt(i);
        }
    }
    auto* segment = new ProfileSegment(name, this);
    connect(segment, &ProfileSegment::clicked, this, [this, name] { Q_EMIT segmentClicked(name); });
    // Widgets added to a panel that is already shown stay hidden until shown themselves.
    segment->show();
    return segment;
}

QList<QWidget*> SegmentGrid::tabStops() const
{
    return {m_segments.cbegin(), m_segments.cend()};
}

// Never less than one, so an empty grid still asks for the width of one cell.
int SegmentGrid::columnCount() const
{
    return qMax(1, qMin(maximumColumns, int(m_segments.size())));
}

int SegmentGrid::rowCount() const
{
    // Rounds up: four segments give (4 + 2) / 3 = 2 rows, three give one and none give zero.
    return (int(m_segments.size()) + maximumColumns - 1) / maximumColumns;
}

QSize SegmentGrid::sizeHint() const
{
    int widest = minimumCellWidth;
    for (const ProfileSegment* segment : m_segments) {
        widest = qMax(widest, segment->sizeHint().width());
    }
    return {2 * margin + columnCount() * widest, 2 * margin + rowCount() * cellHeight};
}

QSize SegmentGrid::minimumSizeHint() const
{
    return {2 * margin + columnCount() * minimumCellWidth, 2 * margin + rowCount() * cellHeight};
}

// Columns share the width equally: a long name is shortened in its own segment instead of
// pushing the others out of the row.
void SegmentGrid::placeSegments()
{
    const int columns = columnCount();
    const int inner = qMax(0, width() - 2 * margin);
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        const int column = int(i) % maximumColumns;
        const int row = int(i) / maximumColumns;
        // Both edges come from the same formula, so neighbours meet without a gap and the rounding
        // is spread over the columns: an inner width of 100 in three columns gives widths of 33,
        // 33 and 34.
        const int left = margin + inner * column / columns;
        const int right = margin + inner * (column + 1) / columns;
        m_segments[i]->setGeometry(left, margin + row * cellHeight, right - left, cellHeight);
    }
}

QRect SegmentGrid::activeSegmentRect() const
{
    for (const ProfileSegment* segment : m_segments) {
        if (segment->isActive()) {
            return segment->geometry();
        }
    }
    return {};
}

void SegmentGrid::moveLit(bool mayAnimate)
{
    const QRect target = activeSegmentRect();
    // Read before the slide stops and the visibility changes: a face caught halfway starts its
    // next slide from where it is, and a hidden one has no start, so it appears directly at its
    // target.
    const QRect from = m_lit->isVisibleTo(this) ? m_lit->geometry() : QRect();
    // A slide still running would go on setting the geometry and override the one set below.
    m_slide.stop();
    m_lit->setVisible(!target.isEmpty());
    if (mayAnimate && !from.isEmpty() && !target.isEmpty() && from != target && isAnimated()) {
        m_slide.setStartValue(from);
        m_slide.setEndValue(target);
        m_slide.start();
        return;
    }
    m_lit->setGeometry(target);
}

void SegmentGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSegments();
    // The segments have just moved, so the end of a running slide is out of date; the face jumps
    // to the new place and stays aligned while the width changes.
    moveLit(false);
}

void SegmentGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), 9, 9);
    painter.fillPath(background,
                     m_redTint ? InterfaceStyle::withOpacity(InterfaceStyle::red(), 0.13)
                               : InterfaceStyle::withOpacity(InterfaceStyle::primary(this), 0.055));
}

// The style has its say too: a style that gives animations no time turns them off.
bool SegmentGrid::isAnimated() const
{
    return style()->styleHint(QStyle::SH_Widget_Animation_Duration, nullptr, this) > 0 &&
           !ReducedMotion::isOn();
}
