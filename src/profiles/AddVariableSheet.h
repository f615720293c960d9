#pragma once

#include <QDialog>
#include <QList>
#include <QSet>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// A window-modal sheet that asks for a key and a value, checks the key and previews the line
// that will be written. "Add" emits added(trimmed key, value as typed) and then accepts;
// "Cancel" and Escape reject. Return does nothing while "Add" is disabled.
class AddVariableSheet : public QDialog
{
    Q_OBJECT

public:
    explicit AddVariableSheet(const QSet<QString>& existingKeys, QWidget* parent = nullptr);

Q_SIGNALS:
    void added(const QString& key, const QString& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Note
    {
        none,
        invalidKey,
        replacesKey,
        quoted
    };

    QString trimmedKey() const;
    QString value() const;
    bool isValid() const;
    Note note() const;

    QLayout* form();
    QWidget* preview();
    QLayout* noteRow();
    QLayout* buttons();
    void refresh();
    void showPreview();
    void setPreviewText(const QString& text);
    void copyPreview() const;
    void showNote();
    void showMisreadingNote();
    void fitValueField();
    void add();

    QSet<QString> m_existingKeys;
    QLineEdit* m_keyField;
    QPlainTextEdit* m_valueField;
    QLabel* m_preview = nullptr;
    // The preview line as written, and for each character shown the index of the character of
    // that line it stands for (-1 for a break the wrapping inserted).
    QString m_previewText;
    QList<qsizetype> m_previewOrigins;
    bool m_previewElided = false;
    QLabel* m_noteSymbol = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_misreadingNote = nullptr;
    QPushButton* m_addButton = nullptr;
};
