#pragma once

#include <QLabel>

// A plain-text label in the text colour of the widget it stands in, at an opacity: secondary
// and tertiary text. The colour is taken again whenever the palette changes, so the label
// follows a switch between light and dark.
class ToneLabel : public QLabel
{
    Q_OBJECT

public:
    ToneLabel(qreal opacity, const QFont& font, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void takeColour();

    qreal m_opacity;
};
