#pragma once

#include <QPushButton>

// The small capsule buttons of the panel. Quiet: medium text on a capsule filled with the text
// colour at 8 % opacity, 16 % while pressed, as inside warning lines. Prominent: the accent
// colour, for the one thing to do where it stands. Drawn from the palette when painted, so they
// follow a switch between light and dark; Enter presses them as Space does.
class InlineActionButton : public QPushButton
{
    Q_OBJECT

public:
    enum class Look
    {
        quiet,
        prominent,
    };

    InlineActionButton(const QString& text, Look look = Look::quiet, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int padding() const;

    Look m_look;
};
