#pragma once

#include <QList>
#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>

class QGridLayout;
class ProfileSegment;
struct Project;

// The profiles of a project row in up to three columns. It draws the lit background beneath the
// active segment; when the active profile changes, the background slides to the new segment
// with a spring-like curve, or jumps there when the desktop turns animations off.
class SegmentGrid : public QWidget
{
    Q_OBJECT

public:
    explicit SegmentGrid(QWidget* parent = nullptr);

    void showProfiles(const Project& project);
    const QList<ProfileSegment*>& segments() const { return m_segments; }
    // Where the lit background is drawn right now; empty without an active profile.
    QRectF litRect() const { return m_lit; }
    bool isSliding() const { return m_slide.state() == QAbstractAnimation::Running; }
    // On unless the desktop turns animations off.
    void setAnimated(bool animated) { m_animated = animated; }

Q_SIGNALS:
    void segmentClicked(const QString& profile);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isAnimated() const;
    QRectF activeSegmentRect() const;

    QGridLayout* m_layout;
    QList<ProfileSegment*> m_segments;
    bool m_redTint = false;
    // Set by a test; else the desktop is asked at the first animation, not when the panel is
    // built at start-up: the question is a bus round trip.
    std::optional<bool> m_animated;
    QRectF m_lit;
    QVariantAnimation m_slide;
};
