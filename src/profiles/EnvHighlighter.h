#pragma once

#include <QColor>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Colours dotenv text by looking only at the start of each line and at its first "=": comments
// and lines without "=" dim, an "export " prefix dim, the key in the accent colour and the key
// font, the "=" dim, the value secondary. Far simpler than the dotenv reader on purpose: it must
// stay fast and predictable while the user types half-written lines.
class EnvHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    struct Colours
    {
        QColor primary;
        QColor secondary;
        QColor tertiary;
        QColor accent;

        friend bool operator==(const Colours&, const Colours&) = default;
    };

    EnvHighlighter(QTextDocument* document, const Colours& colours);

    // Recolours the whole text when the colours differ from the current ones.
    void setColours(const Colours& colours);
    Colours colours() const { return m_colours; }

protected:
    void highlightBlock(const QString& text) override;

private:
    void highlightLine(const QString& text, qsizetype start, qsizetype end);
    void updateFormats();

    Colours m_colours;
    QTextCharFormat m_plain;
    QTextCharFormat m_value;
    QTextCharFormat m_dim;
    QTextCharFormat m_key;
};
