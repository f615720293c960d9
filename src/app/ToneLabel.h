#pragma once

#include <QLabel>

// A plain-text label in one of the interface's text tones (InterfaceStyle::secondary, …) of
// the widget it stands in. The colour is taken again whenever the palette changes, so the label
// follows a switch between light and dark.
class ToneLabel : public QLabel
{
    Q_OBJECT

public:
    using Tone = QColor (*)(const QWidget*);

    ToneLabel(Tone tone, const QFont& font, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void takeColour();

    Tone m_tone;
};
