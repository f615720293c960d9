#include "ProfileNameDialog.h"

#include "DisplayName.h"
#include "InterfaceStyle.h"
#include "Tone.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ProfileNameDialog* ProfileNameDialog::forNewProfile(QWidget* parent)
{
    return new ProfileNameDialog({u"newProfileDialog"_s, u"New Profile"_s,
                                  u"Starts as a copy of the active profile."_s, u"staging"_s,
                                  u"Create"_s, u"createButton"_s},
                                 parent);
}

ProfileNameDialog* ProfileNameDialog::forRename(const QString& currentName, QWidget* parent)
{
    auto* dialog = new ProfileNameDialog(
        {u"renameDialog"_s, u"Rename Profile"_s, {}, u"name"_s, u"Rename"_s, u"renameButton"_s},
        parent);
    dialog->m_field->setText(currentName);
    dialog->m_field->selectAll();
    return dialog;
}

ProfileNameDialog* ProfileNameDialog::forKeptText(const QString& projectName, QWidget* parent)
{
    return new ProfileNameDialog(
        {u"keepAsNewDialog"_s, u"New Profile"_s,
         u"Your text becomes a new profile of "_s + DisplayName::oneLine(projectName) + u"."_s,
         u"staging"_s, u"Create"_s, u"createButton"_s},
        parent);
}

ProfileNameDialog::ProfileNameDialog(const Texts& texts, QWidget* parent)
    : QDialog(parent), m_field(new QLineEdit(this))
{
    setObjectName(texts.objectName);
    setWindowTitle(texts.title);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(8);
    QLabel* title = Tone::label(texts.title, InterfaceStyle::font(13, QFont::Bold),
                                InterfaceStyle::primary, this);
    title->setObjectName(u"titleLabel"_s);
    layout->addWidget(title);
    if (!texts.message.isEmpty()) {
        QLabel* message =
            Tone::label(texts.message, InterfaceStyle::font(11), InterfaceStyle::primary, this);
        message->setObjectName(u"messageLabel"_s);
        message->setWordWrap(true);
        layout->addWidget(message);
    }

    m_field->setObjectName(u"nameField"_s);
    m_field->setPlaceholderText(texts.placeholder);
    m_field->setMinimumWidth(240);
    layout->addSpacing(4);
    layout->addWidget(m_field);

    m_lookalikeLabel = Tone::label({}, InterfaceStyle::font(11), InterfaceStyle::secondary, this);
    m_lookalikeLabel->setObjectName(u"lookalikeLabel"_s);
    m_lookalikeLabel->setWordWrap(true);
    m_lookalikeLabel->hide();
    layout->addWidget(m_lookalikeLabel);

    auto* buttons = new QDialogButtonBox(this);
    m_accept = buttons->addButton(texts.acceptText, QDialogButtonBox::AcceptRole);
    m_accept->setObjectName(texts.acceptObjectName);
    m_accept->setDefault(true);
    QPushButton* cancel = buttons->addButton(u"Cancel"_s, QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"cancelButton"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString ProfileNameDialog::name() const
{
    return m_field->text();
}

void ProfileNameDialog::setLookalikeCheck(LookalikeCheck check)
{
    m_lookalikeCheck = std::move(check);
    connect(m_field, &QLineEdit::textChanged, this, &ProfileNameDialog::checkName,
            Qt::UniqueConnection);
    checkName();
}

void ProfileNameDialog::checkName()
{
    const std::optional<QString> lookalike =
        m_lookalikeCheck ? m_lookalikeCheck(m_field->text()) : std::nullopt;
    m_accept->setEnabled(!lookalike);
    m_lookalikeLabel->setVisible(lookalike.has_value());
    if (lookalike)
        m_lookalikeLabel->setText(u"\u201C"_s + DisplayName::oneLine(m_field->text().trimmed()) +
                                  u"\u201D looks the same as \u201C"_s +
                                  DisplayName::oneLine(*lookalike) +
                                  u"\u201D, which this project already has."_s);
    else
        m_lookalikeLabel->clear();
}
