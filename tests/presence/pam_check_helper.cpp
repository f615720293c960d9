// pam_check_helper <service> <answer>
// Runs one PamPasswordCheck in a process of its own, so that pam_wrapper reads a service folder
// the test made for it (pam_wrapper reads its folder once, when the process starts). Prints one
// line per call of the conversation: "ask <echo 0|1>" or "tell <error 0|1>"; the answer itself
// is never printed. Exit status 0 verified, 1 not verified, 64 bad arguments.
#include "PamPasswordCheck.h"

#include <QString>
#include <cstdio>

namespace {

class AnsweringConversation : public PasswordConversation
{
public:
    explicit AnsweringConversation(QString answer) : m_answer(std::move(answer)) {}

    bool start(const QString&) override { return true; }

    std::optional<QString> ask(const QString&, bool echo) override
    {
        std::printf("ask %d\n", echo ? 1 : 0);
        return m_answer;
    }

    void tell(const QString& message, bool isError) override
    {
        if (!message.isEmpty()) {
            std::printf("tell %d\n", isError ? 1 : 0);
        }
    }

private:
    QString m_answer;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        return 64;
    }
    AnsweringConversation conversation(QString::fromUtf8(argv[2]));
    const PasswordCheckOutcome outcome = PamPasswordCheck(QString::fromUtf8(argv[1]))
                                             .confirm(QStringLiteral("reason"), conversation);
    std::fflush(stdout);
    return outcome == PasswordCheckOutcome::verified ? 0 : 1;
}
