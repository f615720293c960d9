// terminal_conversation_helper start|hidden|shown <reason> [<expected answer>]
// Exit status: 0 started (start) or answer as expected, 1 other answer, 2 cancelled,
// 3 no terminal reached, 4 echo left off, 64 bad arguments. Writes nothing of its own.
#include "TerminalConversation.h"

#include <QString>
#include <cstring>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        return 64;
    }
    const char* mode = argv[1];
    TerminalConversation conversation;
    if (!conversation.start(QString::fromUtf8(argv[2]))) {
        return 3;
    }
    if (std::strcmp(mode, "start") == 0) {
        return 0;
    }
    if (argc < 4) {
        return 64;
    }

    conversation.tell(QStringLiteral("Caps Lock is on"), true);
    const std::optional<QString> answer =
        conversation.ask(QStringLiteral("Password: "), std::strcmp(mode, "shown") == 0);
    termios settings{};
    if (tcgetattr(STDIN_FILENO, &settings) != 0 || !(settings.c_lflag & ECHO)) {
        return 4;
    }
    if (!answer) {
        return 2;
    }
    return *answer == QString::fromUtf8(argv[3]) ? 0 : 1;
}
