#pragma once

#include <QHash>
#include <QMap>
#include <QPlainTextEdit>

class EnvHighlighter;
class LineMarkArea;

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

    // Marks lines in the margin, each with a note shown when the pointer rests on its mark; the
    // notes replace the earlier ones. Lines are counted from 0 as the text splits at LF, whatever
    // other breaks it holds, and belong to the text of now.
    void setLineNotes(const QMap<int, QString>& notes);
    // The cursor to the start of that line (counted as setLineNotes counts), in sight.
    void moveCursorToLine(int line);

Q_SIGNALS:
    void textEdited(const QString& text); // after each change the user made (typing, paste, undo)

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class LineMarkArea;

    void insertTyped(const QString& typed);
    void documentChanged();
    void updateColours();
    int lineMarkAreaWidth() const;
    void placeLineMarkArea();
    void paintLineMarks(QWidget& area, const QRect& rect);
    QString noteAt(int y) const;
    // For the strip's screen-reader view: the marked blocks top to bottom, the line a block
    // begins (counted as setLineNotes counts), its note and where its mark is drawn.
    QList<int> markedBlocks() const;
    int lineOfBlock(int block) const;
    QString noteOfBlock(int block) const;
    QRect markRect(const QWidget& area, int block) const;

    EnvHighlighter* m_highlighter = nullptr;
    QColor m_accent;
    // The text as the document holds it now, composed once per change.
    QString m_text;
    bool m_isSettingText = false;
    LineMarkArea* m_lineMarkArea = nullptr;
    // The notes by the number of the block their line begins in.
    QHash<int, QString> m_notes;
};
