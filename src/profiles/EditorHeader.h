#pragma once

#include <QString>
#include <QWidget>

class EditorToolbar;
class ElidedLabel;
class Tag;

// The top of a profile's editor: its toolbar, then the profile's name with its tags and the
// project's folder below it.
class EditorHeader : public QWidget
{
    Q_OBJECT

public:
    // The header takes the toolbar into its top row; the editor keeps talking to it.
    EditorHeader(const QString& profile, EditorToolbar* toolbar, QWidget* parent = nullptr);

    void setActive(bool active);
    void setProtected(bool isProtected);
    void showFolder(const QString& path);

private:
    ElidedLabel* m_title = nullptr;
    Tag* m_activeTag = nullptr;
    Tag* m_protectedTag = nullptr;
    ElidedLabel* m_folder = nullptr;
};
