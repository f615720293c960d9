#pragma once

#include <QPlainTextEdit>

class EnvHighlighter;

// The plain-text editor of a profile's dotenv text. What goes out through text() is exactly what
// came in through setText() plus the user's edits: every line keeps its own break (LF, CR LF,
// lone CR, U+0085, U+2028, U+2029), and no character is replaced on the way.
class EnvTextView : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit EnvTextView(QWidget* parent = nullptr);

    // The text exactly as set, with the user's edits: never normalised.
    QString text() const;
    // Replaces the whole text when it differs from text(); colours it. Not an edit: no textEdited.
    void setText(const QString& text);
    void setAccent(const QColor& accent); // the colour of keys

Q_SIGNALS:
    void textEdited(const QString& text); // after each change the user made (typing, paste, undo)

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void changeEvent(QEvent* event) override;

private:
    void insertTyped(const QString& typed);
    void documentChanged();
    void updateColours();

    EnvHighlighter* m_highlighter = nullptr;
    QColor m_accent;
    // The text as the document holds it now, composed once per change.
    QString m_text;
    bool m_isSettingText = false;
};
