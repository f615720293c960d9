#pragma once

#include "PasswordConversation.h"

#include <QDialog>
#include <QString>
#include <optional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The application's side of a presence check: a window that names what the check is for and
// takes the authentication service's questions. Shown, never run modally: the event loop keeps
// going while the user types, and each answer is handed on when OK is pressed. Cancel, Escape or
// closing the window answers no.
class PasswordDialog final : public QDialog, public PasswordConversation
{
    Q_OBJECT

public:
    explicit PasswordDialog(QWidget* parent = nullptr);
    ~PasswordDialog() override;

    bool start(const QString& reason) override;
    // A caller that blocks this thread could only be answered from a nested event loop: it is
    // told the user cancelled. Questions come through askLater().
    std::optional<QString> ask(const QString& prompt, bool echo) override;
    void askLater(const QString& prompt, bool echo, Answer answer) override;
    void tell(const QString& message, bool isError) override;
    bool finish() override;

public Q_SLOTS:
    void reject() override;

private:
    void submit();
    void answerWith(std::optional<QString> answer);
    void showQuestion(const QString& prompt, bool echo);
    void hideQuestion();
    void clearMessages();
    void removeMessage(int index);

    QLabel* m_reasonLabel;
    QVBoxLayout* m_messages;
    QLabel* m_promptLabel;
    QLineEdit* m_passwordField;
    QLineEdit* m_textField;
    QDialogButtonBox* m_buttons;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
    Answer m_answer;
    // Set by Cancel until the check is over: later questions of the same check are refused at
    // once instead of bringing the window back.
    bool m_cancelled = false;
};
