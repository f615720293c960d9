#include "PasswordDialog.h"

#include "ControlEscapes.h"
#include "DisplayName.h"

#include <QColor>
#include <QDialogButtonBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A module that keeps talking must not grow the window off the screen; the latest lines count.
constexpr int kMaxMessages = 8;

// Reasons and messages carry project and profile names: shown as typed, never as markup.
QLabel* plainLabel(const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLineEdit* answerField(const QString& objectName, QLineEdit::EchoMode echo, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setEchoMode(echo);
    field->hide();
    return field;
}

} // namespace

PasswordDialog::PasswordDialog(QWidget* parent)
    : QDialog(parent), m_reasonLabel(plainLabel(u"reasonLabel"_s, this)),
      m_messages(new QVBoxLayout), m_promptLabel(plainLabel(u"promptLabel"_s, this)),
      m_passwordField(answerField(u"passwordField"_s, QLineEdit::Password, this)),
      m_textField(answerField(u"textField"_s, QLineEdit::Normal, this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)),
      m_okButton(m_buttons->button(QDialogButtonBox::Ok)),
      m_cancelButton(m_buttons->button(QDialogButtonBox::Cancel))
{
    setObjectName(u"presenceDialog"_s);
    setWindowTitle(tr("Quorvel"));
    setMinimumWidth(360);

    QFont reasonFont = m_reasonLabel->font();
    reasonFont.setBold(true);
    m_reasonLabel->setFont(reasonFont);
    m_promptLabel->setWordWrap(false);
    m_promptLabel->hide();
    m_messages->setObjectName(u"messageLayout"_s);
    m_messages->setContentsMargins(0, 0, 0, 0);
    m_buttons->setObjectName(u"buttonBox"_s);
    m_okButton->setObjectName(u"okButton"_s);
    m_cancelButton->setObjectName(u"cancelButton"_s);
    m_okButton->setDefault(true);
    m_okButton->setEnabled(false);

    auto* question = new QHBoxLayout;
    question->addWidget(m_promptLabel);
    question->addWidget(m_passwordField, 1);
    question->addWidget(m_textField, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_reasonLabel);
    layout->addLayout(m_messages);
    layout->addLayout(question);
    layout->addWidget(m_buttons);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &PasswordDialog::submit);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &PasswordDialog::reject);
}

PasswordDialog::~PasswordDialog()
{
    hideQuestion();
    answerWith(std::nullopt);
}

bool PasswordDialog::start(const QString& reason)
{
    answerWith(std::nullopt);
    m_cancelled = false;
    clearMessages();
    hideQuestion();
    // The reason names a project and a profile, which may hold line breaks or direction marks;
    // they are escaped as the terminal's prompt escapes them.
    m_reasonLabel->setText(DisplayName::oneLine(escapeControls(reason)));
    adjustSize();
    show();
    raise();
    activateWindow();
    return true;
}

std::optional<QString> PasswordDialog::ask(const QString& /*prompt*/, bool /*echo*/)
{
    return std::nullopt;
}

void PasswordDialog::askLater(const QString& prompt, bool echo, Answer answer)
{
    if (m_cancelled) {
        answer(std::nullopt);
        return;
    }
    // One question at a time: one left open would keep its asker waiting for ever.
    answerWith(std::nullopt);
    m_answer = std::move(answer);
    showQuestion(prompt, echo);
    if (!isVisible()) {
        show();
    }
}

void PasswordDialog::tell(const QString& message, bool isError)
{
    if (m_cancelled) {
        return;
    }
    QLabel* line = plainLabel(isError ? u"errorLabel"_s : u"infoLabel"_s, this);
    if (isError) {
        QPalette palette = line->palette();
        palette.setColor(QPalette::WindowText, QColor(0xc0, 0x1c, 0x28));
        line->setPalette(palette);
    }
    line->setText(message);
    m_messages->addWidget(line);
    while (m_messages->count() > kMaxMessages) {
        removeMessage(0);
    }
    adjustSize();
}

bool PasswordDialog::finish()
{
    const bool kept = !m_cancelled;
    answerWith(std::nullopt);
    hideQuestion();
    clearMessages();
    m_reasonLabel->clear();
    m_cancelled = false;
    hide();
    return kept;
}

void PasswordDialog::reject()
{
    m_cancelled = true;
    hideQuestion();
    answerWith(std::nullopt);
    QDialog::reject();
}

void PasswordDialog::submit()
{
    if (!m_answer) {
        return;
    }
    QLineEdit* field = m_textField->isHidden() ? m_passwordField : m_textField;
    QString text = field->text();
    // Cleared before it is handed on: the field then no longer shares the text, and the
    // check's wipe of its copy reaches the only one left.
    field->clear();
    // The question stays in sight, closed, while the service checks the answer.
    field->setEnabled(false);
    m_okButton->setEnabled(false);
    answerWith(std::move(text));
}

void PasswordDialog::answerWith(std::optional<QString> answer)
{
    Answer waiting = std::exchange(m_answer, nullptr);
    if (waiting) {
        waiting(std::move(answer));
    }
}

void PasswordDialog::showQuestion(const QString& prompt, bool echo)
{
    QLineEdit* field = echo ? m_textField : m_passwordField;
    QLineEdit* other = echo ? m_passwordField : m_textField;
    other->clear();
    other->hide();
    m_promptLabel->setText(prompt);
    m_promptLabel->show();
    field->clear();
    field->setEnabled(true);
    field->show();
    field->setFocus();
    m_okButton->setEnabled(true);
    adjustSize();
}

void PasswordDialog::hideQuestion()
{
    m_okButton->setEnabled(false);
    for (QLineEdit* field : {m_passwordField, m_textField}) {
        field->clear();
        field->hide();
    }
    m_promptLabel->clear();
    m_promptLabel->hide();
}

void PasswordDialog::clearMessages()
{
    while (m_messages->count() > 0) {
        removeMessage(0);
    }
}

void PasswordDialog::removeMessage(int index)
{
    QLayoutItem* item = m_messages->takeAt(index);
    delete item->widget();
    delete item;
}
