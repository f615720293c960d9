#pragma once

#include <QList>
#include <QVariantAnimation>
#include <QWidget>

class ProfileSegment;
struct Project;

// The profiles of a project row in up to three columns of equal width, whatever the names'
// lengths. A lit background lies beneath the active segment; when the active profile changes it
// slides to the new segment with a spring-like curve, or jumps there when the desktop or the
// style turns animations off. Segments are kept by profile name, so a refresh leaves focus and
// hover where they are.
class SegmentGrid : public QWidget
{
    Q_OBJECT

public:
    explicit SegmentGrid(QWidget* parent = nullptr);

    void showProfiles(const Project& project);
    // In display order, for the panel's Tab order.
    QList<QWidget*> tabStops() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void segmentClicked(const QString& profile);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ProfileSegment* takeOrMakeSegment(const QString& name);
    int columnCount() const;
    int rowCount() const;
    void placeSegments();
    QRect activeSegmentRect() const;
    void moveLit(bool mayAnimate);
    bool isAnimated() const;

    QList<ProfileSegment*> m_segments;
    QWidget* m_lit;
    QVariantAnimation m_slide;
    bool m_redTint = false;
};
