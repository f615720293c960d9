#pragma once

#include <QWidget>

class DotLabelStyle;
class QToolButton;
class StatusLabel;

// The line under a profile's text: how many variables it holds and where saving it goes, and
// the warnings the user can open (values that need quotes, lines other loaders read otherwise)
// and whether the text is unsaved.
class EditorStatusLine : public QWidget
{
    Q_OBJECT

public:
    // Where a save of the text ends up.
    enum class Storage
    {
        nowhere, // its profile went elsewhere
        envFile, // the profile is in .env, which a save rewrites too
        keyring,
    };
    enum class Warning
    {
        quotes,
        disagreements,
    };

    explicit EditorStatusLine(QWidget* parent = nullptr);

    void showVariableCount(qsizetype variables);
    // Stands where the count would: a text that is not one has no variables to count.
    void showNotText(const QString& message);
    void showStorage(Storage storage);
    void showQuoteFixes(qsizetype fixes);
    void showDisagreeingLines(int lines);
    void setUnsaved(bool unsaved);
    // Shows a popover over the warning it tells more of, right-aligned with it.
    void popUpAbove(Warning warning, QWidget* popover) const;

Q_SIGNALS:
    void quoteFixesRequested();
    void disagreementsRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    StatusLabel* m_variableCount = nullptr;
    StatusLabel* m_storage = nullptr;
    QToolButton* m_disagreementButton = nullptr;
    QToolButton* m_quoteButton = nullptr;
    DotLabelStyle* m_unsavedLabel = nullptr;
};
