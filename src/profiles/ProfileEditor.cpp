#include "ProfileEditor.h"

#include <QLabel>
#include <QVBoxLayout>

// A stand-in that only names its profile, so that the window around it can be built and tried.
ProfileEditor::ProfileEditor(Store& store, const Project& project, const QString& profile,
                             QWidget* parent)
    : QWidget(parent), m_store(store), m_project(project), m_profile(profile)
{
    setObjectName(QStringLiteral("profileEditor"));
    auto* name = new QLabel(profile, this);
    name->setTextFormat(Qt::PlainText);
    name->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
}

void ProfileEditor::setProject(const Project& project)
{
    m_project = project;
}
