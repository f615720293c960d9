#pragma once

#include <QColor>
#include <QWidget>
#include <memory>

class QLabel;
class WrappedTextSizes;

// One warning of a project row: a symbol in the warning's colour, the text in at most two
// lines, and an optional trailing widget (an inline action). A row keeps its lines and changes
// their text, so an action that is being clicked is never deleted under the click.
class WarningLine : public QWidget
{
    Q_OBJECT

public:
    // The warning's colour, asked again when the palette changes.
    using Tint = QColor (*)();

    // Lines share `textSizes`, so that a text shown in many rows is measured once.
    WarningLine(const QString& symbol, Tint tint, std::shared_ptr<WrappedTextSizes> textSizes,
                QWidget* trailing = nullptr, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // What the line reads out instead of its shown text, for a text made of names that are
    // shown with marks in place of invisible or reordering characters.
    void setSpokenText(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showSymbol();

    QString m_symbol;
    Tint m_tint;
    QLabel* m_icon;
    QLabel* m_text;
};
