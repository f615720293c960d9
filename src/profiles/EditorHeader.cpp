/*
 * Lays out the toolbar, the title row and the folder line from top to bottom. The profile name is
 * fixed at construction, while the tags and the folder follow later calls to setActive,
 * setProtected and showFolder. The header keeps no state beyond what its child widgets show.
 */
#include "EditorHeader.h"

#include "EditorToolbar.h"
#include "ElidedLabel.h"
#include "InterfaceStyle.h"
#include "PaletteTone.h"
#include "PlatformWords.h"
#include "Spacing.h"
#include "Tag.h"
#include "TildePath.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

EditorHeader::EditorHeader(const QString& profile, EditorToolbar* toolbar, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"editorHeader"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, Spacing::section);
    column->setSpacing(0);
    // The layout makes the header the toolbar's parent, so the toolbar is deleted with it.
    column->addWidget(toolbar);

    auto* titleBlock = new QVBoxLayout;
    titleBlock->setContentsMargins(Spacing::titleEdge, Spacing::sheetEdge, Spacing::titleEdge, 0);
    titleBlock->setSpacing(Spacing::snug);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(Spacing::regular);
    m_title = new ElidedLabel;
    m_title->setObjectName(u"profileTitle"_s);
    m_title->setFont(InterfaceStyle::font(24, QFont::Bold));
    m_title->setName(profile);
    // A long name is shortened; the tags stay beside it and in sight.
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    titleRow->addWidget(m_title, 0, Qt::AlignBaseline);
    m_activeTag = new Tag(tr("In .env"), u"checkmark", InterfaceStyle::tint(profile));
    m_activeTag->setObjectName(u"activeTag"_s);
    titleRow->addWidget(m_activeTag, 0, Qt::AlignVCenter);
    m_protectedTag = new Tag(platformWords().protectedTag, u"lock.fill", QColor());
    m_protectedTag->setObjectName(u"protectedTag"_s);
    titleRow->addWidget(m_protectedTag, 0, Qt::AlignVCenter);
    // Takes the width left over, so the tags sit right after a short name instead of drifting to
    // the far edge.
    titleRow->addStretch(1);
    titleBlock->addLayout(titleRow);
    m_folder = new ElidedLabel;
    m_folder->setFont(InterfaceStyle::font(12));
    PaletteTone::keepText(m_folder, InterfaceStyle::secondary);
    m_folder->setObjectName(u"projectFolder"_s);
    // Ignored drops the width the path would ask for, so a long folder cannot widen the editor;
    // the label gets whatever width there is.
    m_folder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleBlock->addWidget(m_folder);
    column->addLayout(titleBlock);
}

// The constructor hides neither tag, so the owner sets both states before the header is first
// seen. A hidden tag takes no room in the row.
void EditorHeader::setActive(bool active)
{
    m_activeTag->setVisible(active);
}

void EditorHeader::setProtected(bool isProtected)
{
    m_protectedTag->setVisible(isProtected);
}

void EditorHeader::showFolder(const QString& path)
{
    m_folder->setName(tildePath(path));
}
