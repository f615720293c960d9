/*
 * Builds a small form in its constructor: a title, a sentence naming the project, one line edit
 * and a Create/Cancel row. The buttons only end the dialog through accept() or reject(). Nothing
 * checks the field, so an empty name is accepted as well, and name() must be read while the dialog
 * still exists.
 */
#include "KeptTextNameDialog.h"

#include "DisplayName.h"
#include "InterfaceStyle.h"
#include "Tone.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

KeptTextNameDialog::KeptTextNameDialog(const QString& projectName, QWidget* parent)
    : QDialog(parent), m_field(new QLineEdit(this))
{
    setObjectName(u"keepAsNewDialog"_s);
    setWindowTitle(u"New Profile"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(8);
    QLabel* title = Tone::label(u"New Profile"_s, InterfaceStyle::font(13, QFont::Bold),
                                InterfaceStyle::primary, this);
    title->setObjectName(u"titleLabel"_s);
    layout->addWidget(title);
    QLabel* message = Tone::label(u"Your text becomes a new profile of "_s +
                                      DisplayName::oneLine(projectName) + u"."_s,
                                  InterfaceStyle::font(11), InterfaceStyle::primary, this);
    message->setObjectName(u"messageLabel"_s);
    message->setWordWrap(true);
    layout->addWidget(message);

    m_field->setObjectName(u"nameField"_s);
    // Only a hint: a placeholder is not part of text(), so an untouched field gives an empty
    // name(), not "staging".
    m_field->setPlaceholderText(u"staging"_s);
    m_field->setMinimumWidth(240);
    layout->addSpacing(4);
    layout->addWidget(m_field);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* accept = buttons->addButton(u"Create"_s, QDialogButtonBox::AcceptRole);
    accept->setObjectName(u"createButton"_s);
    // Lets Enter in the name field press Create.
    accept->setDefault(true);
    QPushButton* cancel = buttons->addButton(u"Cancel"_s, QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"cancelButton"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    // Holds the dialog at the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString KeptTextNameDialog::name() const
{
    return m_field->text();
}
