#include "SegmentGrid.h"

#include "InterfaceStyle.h"
#include "ProfileSegment.h"
#include "Project.h"
#include "ReducedMotion.h"
#include "RetiredWidget.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int maximumColumns = 3;

} // namespace

SegmentGrid::SegmentGrid(QWidget* parent) : QWidget(parent), m_layout(new QGridLayout(this))
{
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(0);
    m_slide.setDuration(340);
    // A spring with a little bounce: overshoots by a few per cent and settles.
    QEasingCurve spring(QEasingCurve::OutBack);
    spring.setOvershoot(0.9);
    m_slide.setEasingCurve(spring);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_lit = value.toRectF();
        update();
    });
}

void SegmentGrid::showProfiles(const Project& project)
{
    const QRectF previous = m_lit;
    for (ProfileSegment* segment : std::as_const(m_segments)) {
        m_layout->removeWidget(segment);
        retireWidget(segment);
    }
    m_segments.clear();
    const int columns = qMin(maximumColumns, int(project.profiles.size()));
    for (int column = 0; column < columns; ++column) {
        m_layout->setColumnStretch(column, 1);
        m_layout->setColumnMinimumWidth(column, 10);
    }
    for (qsizetype i = 0; i < project.profiles.size(); ++i) {
        const QString& name = project.profiles[i];
        auto* segment =
            new ProfileSegment(name, project.active == name, project.isProtected(name), this);
        connect(segment, &ProfileSegment::clicked, this,
                [this, name] { Q_EMIT segmentClicked(name); });
        m_layout->addWidget(segment, int(i) / maximumColumns, int(i) % maximumColumns);
        segment->show();
        m_segments.append(segment);
    }
    m_redTint = project.active && InterfaceStyle::isRedClass(*project.active);
    m_layout->activate();

    const QRectF target = activeSegmentRect();
    m_slide.stop();
    if (previous.isEmpty() || target.isEmpty() || previous == target || !isAnimated()) {
        m_lit = target;
    } else {
        m_slide.setStartValue(previous);
        m_slide.setEndValue(target);
        m_slide.start();
    }
    update();
}

QRectF SegmentGrid::activeSegmentRect() const
{
    for (const ProfileSegment* segment : m_segments) {
        if (segment->isActive())
            return QRectF(segment->geometry());
    }
    return {};
}

void SegmentGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_layout->activate();
    m_slide.stop();
    m_lit = activeSegmentRect();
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
    if (m_lit.isEmpty())
        return;
    QPainterPath lit;
    lit.addRoundedRect(m_lit, 7, 7);
    // A soft shadow one pixel below, then the lit face.
    painter.fillPath(lit.translated(0, 1), QColor(0, 0, 0, 31));
    painter.fillPath(lit, InterfaceStyle::isDark(this) ? QColor(255, 255, 255, 41) : Qt::white);
}

bool SegmentGrid::isAnimated() const
{
    return m_animated.value_or(!ReducedMotion::isOn());
}
