/*
 * Collects a profile name in a single field, with a replaceable check deciding as the user types
 * whether the accept button can be pressed. The static makers differ only in the texts they hand
 * to the one constructor, and return the dialog without showing it. An opener then installs a
 * check, directly or through refuseUnusableNames, and reads name() once the dialog was accepted.
 * Until a check is installed every text can be accepted, the empty one included.
 */
#include "ProfileNameDialog.h"

#include "DisplayName.h"
#include "InterfaceStyle.h"
#include "PaletteTone.h"
#include "Spacing.h"
#include "Store.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ProfileNameDialog* ProfileNameDialog::forNewProfile(QWidget* parent)
{
    return new ProfileNameDialog({u"newProfileDialog"_s, tr("New Profile"),
                                  tr("Starts as a copy of the active profile."), tr("staging"),
                                  tr("Create"), u"createButton"_s},
                                 parent);
}

ProfileNameDialog* ProfileNameDialog::forRename(const QString& currentName, QWidget* parent)
{
    auto* dialog = new ProfileNameDialog(
        {u"renameDialog"_s, tr("Rename Profile"), {}, tr("name"), tr("Rename"), u"renameButton"_s},
        parent);
    // Filled in before any check is installed, so this change of text checks nothing; setNameCheck
    // judges the current name when it is called. Selecting it all lets the first keystroke replace
    // it.
    dialog->m_field->setText(currentName);
    dialog->m_field->selectAll();
    return dialog;
}

ProfileNameDialog* ProfileNameDialog::forKeptText(const QString& projectName, QWidget* parent)
{
    return new ProfileNameDialog(
        {u"keepAsNewDialog"_s, tr("New Profile"),
         tr("Your text becomes a new profile of %1.").arg(DisplayName::oneLine(projectName)),
         tr("staging"), tr("Create"), u"createButton"_s},
        parent);
}

ProfileNameDialog* ProfileNameDialog::forEnvText(const QString& projectName, QWidget* parent)
{
    return new ProfileNameDialog({u"keepEnvDialog"_s, tr("Keep as Profile"),
                                  tr("What %1/.env holds becomes a new profile, made active.")
                                      .arg(DisplayName::oneLine(projectName)),
                                  tr("staging"), tr("Keep"), u"keepButton"_s},
                                 parent);
}

ProfileNameDialog::ProfileNameDialog(const Texts& texts, QWidget* parent)
    : QDialog(parent), m_field(new QLineEdit(this))
{
    setObjectName(texts.objectName);
    setWindowTitle(texts.title);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Spacing::sheetEdge, Spacing::sheetTop, Spacing::sheetEdge,
                               Spacing::section);
    layout->setSpacing(Spacing::regular);
    QLabel* title = PaletteTone::label(texts.title, InterfaceStyle::font(13, QFont::Bold),
                                       InterfaceStyle::primary, this);
    title->setObjectName(u"titleLabel"_s);
    layout->addWidget(title);
    // A rename passes no message, and then gets no label at all rather than an empty line with its
    // spacing.
    if (!texts.message.isEmpty()) {
        QLabel* message = PaletteTone::label(texts.message, InterfaceStyle::font(11),
                                             InterfaceStyle::primary, this);
        message->setObjectName(u"messageLabel"_s);
        message->setWordWrap(true);
        layout->addWidget(message);
    }

    m_field->setObjectName(u"nameField"_s);
    m_field->setPlaceholderText(texts.placeholder);
    m_field->setMinimumWidth(240);
    layout->addSpacing(Spacing::tight);
    layout->addWidget(m_field);

    m_refusalLabel =
        PaletteTone::label({}, InterfaceStyle::font(11), InterfaceStyle::secondary, this);
    m_refusalLabel->setObjectName(u"nameRefusalLabel"_s);
    m_refusalLabel->setWordWrap(true);
    // Hidden, the label takes no room in the layout; checkName shows it only when there is
    // something to say.
    m_refusalLabel->hide();
    layout->addWidget(m_refusalLabel);

    auto* buttons = new QDialogButtonBox(this);
    m_accept = buttons->addButton(texts.acceptText, QDialogButtonBox::AcceptRole);
    m_accept->setObjectName(texts.acceptObjectName);
    // Return in the field presses this button, but only while it is enabled, so disabling it in
    // checkName stops the keyboard as well as the mouse.
    m_accept->setDefault(true);
    QPushButton* cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"cancelButton"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addSpacing(Spacing::close);
    layout->addWidget(buttons);
    // Ties the dialog to its size hint: it grows when the refusal line appears and shrinks when
    // that goes, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString ProfileNameDialog::name() const
{
    // The text exactly as typed, with blanks at either end; the check judges a trimmed copy, so a
    // caller has to trim as well to use the name that was checked.
    return m_field->text();
}

void ProfileNameDialog::setNameCheck(NameCheck check)
{
    m_nameCheck = std::move(check);
    // Setting another check must not connect the field twice, which the unique connection
    // prevents; it needs a member function here, as it does not work with a lambda.
    connect(m_field, &QLineEdit::textChanged, this, &ProfileNameDialog::checkName,
            Qt::UniqueConnection);
    // The field may already hold text, or be empty, and neither would send a change: without this
    // call the button would stay enabled until the first keystroke.
    checkName();
}

void ProfileNameDialog::checkName()
{
    const std::optional<QString> refusal =
        m_nameCheck ? m_nameCheck(m_field->text()) : std::nullopt;
    // Whether there is a refusal decides the button, whether it has words decides the line. None
    // enables the button; an empty string disables it silently; "A profile needs a name" disables
    // it and shows why.
    m_accept->setEnabled(!refusal);
    const bool said = refusal && !refusal->isEmpty();
    m_refusalLabel->setText(said ? *refusal : QString());
    m_refusalLabel->setVisible(said);
    // A screen reader hears why Create went grey, not only that it did.
    m_accept->setAccessibleDescription(said ? *refusal : QString());
}

void ProfileNameDialog::refuseUnusableNames(const Store& store, const QUuid& projectId,
                                            const QString& renamed)
{
    // The store is held by reference and has to outlive the dialog, while the id and the old name
    // are copies. The project is fetched at each call, so the check never compares with an
    // outdated list of profiles.
    setNameCheck([&store, projectId, renamed](const QString& typed) -> std::optional<QString> {
        // An empty field says itself why it cannot be taken.
        if (typed.isEmpty()) {
            return QString();
        }
        // White space and line breaks are no part of a name.
        const QString name = typed.trimmed();
        const std::optional<Project> project = store.project(projectId);
        if (!project) {
            return std::nullopt;
        }
        const std::optional<ProfileNames::Refusal> refusal =
            ProfileNames::refusal(name, project->profiles, renamed);
        if (!refusal) {
            return std::nullopt;
        }
        return reason(*refusal, name, project->name);
    });
    // A profile added or removed while the dialog is open changes the verdict on text that did not
    // change. The connection ends with the dialog.
    connect(&store, &Store::projectsChanged, this, &ProfileNameDialog::checkName);
}

QString ProfileNameDialog::reason(const ProfileNames::Refusal& refusal, const QString& name,
                                  const QString& projectName)
{
    using Kind = ProfileNames::Refusal::Kind;
    const auto quoted = [](const QString& text) {
        return tr("\u201C%1\u201D").arg(DisplayName::oneLine(text));
    };
    switch (refusal.kind) {
    // From the check above this comes of blanks only: three spaces pass its test for an empty
    // field and are trimmed to nothing.
    case Kind::empty:
        return tr("A profile needs a name; blanks alone are none.");
    case Kind::slash:
        return tr("A profile name can't contain \u201C/\u201D.");
    case Kind::dotName:
        return tr("A profile name can't be \u201C.\u201D or \u201C..\u201D.");
    case Kind::taken:
        // Both values go into one arg call, which replaces the markers in a single pass: a profile
        // named "a%2" keeps its "%2", where chained calls would put the project's name there.
        return tr("%1 already exists in %2.").arg(quoted(name), DisplayName::oneLine(projectName));
    case Kind::lookalike:
        return tr("%1 looks the same as %2, which this project already has.")
            .arg(quoted(name), quoted(refusal.clash));
    // Ends in the empty string below, which is still a refusal: the button stays disabled, without
    // a line.
    case Kind::unchanged:
        break;
    }
    return QString();
}
