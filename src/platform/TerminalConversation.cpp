#include "TerminalConversation.h"

#include "ControlEscapes.h"
#include "DescriptorWrite.h"

#include <QByteArray>
#include <QStringList>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A signal handler can only reach static storage, so the terminal whose echo is off and its
// settings to restore live here while a hidden answer is being typed.
volatile sig_atomic_t s_hiddenTty = -1;
termios s_visible{};
termios s_hidden{};
constexpr std::array<int, 5> kStopSignals{SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP};
constexpr std::size_t kSuspend = 4;
static_assert(kStopSignals[kSuspend] == SIGTSTP);
std::array<struct sigaction, kStopSignals.size()> s_previous{};
std::array<bool, kStopSignals.size()> s_installed{};
struct sigaction s_previousContinue = {};

void onStopSignal(int signo)
{
    const int savedErrno = errno;
    const int tty = s_hiddenTty;
    if (tty >= 0) {
        tcsetattr(tty, TCSANOW, &s_visible);
        // What comes next, a shell prompt say, starts on a line of its own.
        [[maybe_unused]] const ssize_t written = ::write(tty, "\n", 1);
    }
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        if (kStopSignals[i] == signo) {
            sigaction(signo, &s_previous[i], nullptr);
        }
    }
    // Blocked until this handler returns, then handled as it would have been without us.
    raise(signo);
    errno = savedErrno;
}

void onContinue(int)
{
    const int savedErrno = errno;
    const int tty = s_hiddenTty;
    if (tty >= 0) {
        tcsetattr(tty, TCSANOW, &s_hidden);
        // The stop disarmed its handler on the way; arm it again for the next one.
        if (s_installed[kSuspend]) {
            struct sigaction action = {};
            action.sa_handler = &onStopSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            sigaction(SIGTSTP, &action, nullptr);
        }
    }
    errno = savedErrno;
}

void installHandlers()
{
    struct sigaction action = {};
    action.sa_handler = &onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        s_installed[i] = false;
        if (sigaction(kStopSignals[i], nullptr, &s_previous[i]) != 0) {
            continue;
        }
        // An ignored signal stays ignored: it will not end the read.
        if (s_previous[i].sa_handler == SIG_IGN && !(s_previous[i].sa_flags & SA_SIGINFO)) {
            continue;
        }
        s_installed[i] = sigaction(kStopSignals[i], &action, nullptr) == 0;
    }
    struct sigaction resume = {};
    resume.sa_handler = &onContinue;
    sigemptyset(&resume.sa_mask);
    resume.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &resume, &s_previousContinue);
}

void removeHandlers()
{
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        if (s_installed[i]) {
            sigaction(kStopSignals[i], &s_previous[i], nullptr);
        }
        s_installed[i] = false;
    }
    sigaction(SIGCONT, &s_previousContinue, nullptr);
}

bool hideInput(int tty)
{
    termios visible{};
    if (tcgetattr(tty, &visible) != 0) {
        return false;
    }
    termios hidden = visible;
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    s_visible = visible;
    s_hidden = hidden;
    s_hiddenTty = tty;
    installHandlers();
    // Flushing drops whatever was typed ahead and already echoed.
    if (tcsetattr(tty, TCSAFLUSH, &hidden) != 0) {
        s_hiddenTty = -1;
        removeHandlers();
        return false;
    }
    return true;
}

void showInput(int tty)
{
    tcsetattr(tty, TCSANOW, &s_visible);
    s_hiddenTty = -1;
    removeHandlers();
}

// A module's question or message may run over several lines; nothing else in it may drive the
// terminal or reorder what it says.
QByteArray printable(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        line = escapeControls(line);
    }
    return lines.join(u'\n').toUtf8();
}

// One line from the terminal without its line feed; none at end of input or on an error.
// Byte by byte into a fixed buffer, so no copy of a secret is left behind in freed memory.
std::optional<QString> readLine(int tty)
{
    std::array<char, 1024> line{};
    std::size_t length = 0;
    char c = 0;
    std::optional<QString> answer;
    for (;;) {
        const ssize_t n = ::read(tty, &c, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        if (c == '\n') {
            answer = QString::fromUtf8(line.data(), static_cast<qsizetype>(length));
            break;
        }
        if (length < line.size()) {
            line[length++] = c;
        }
    }
    explicit_bzero(line.data(), line.size());
    explicit_bzero(&c, sizeof c);
    return answer;
}

} // namespace

TerminalConversation::~TerminalConversation()
{
    if (m_tty >= 0) {
        ::close(m_tty);
    }
}

bool TerminalConversation::open()
{
    if (m_tty < 0) {
        m_tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    }
    return m_tty >= 0;
}

bool TerminalConversation::start(const QString& reason)
{
    // The reason names a project and a profile, and a name with a line break of its own could
    // forge a second line that seems to say what the password is for.
    return open() && writeAll(m_tty, "quorvel: " + escapeControls(reason).toUtf8() + '\n');
}

std::optional<QString> TerminalConversation::ask(const QString& prompt, bool echo)
{
    if (m_tty < 0) {
        return std::nullopt;
    }
    if (echo) {
        if (!writeAll(m_tty, printable(prompt))) {
            return std::nullopt;
        }
        return readLine(m_tty);
    }
    // Echo goes off before the prompt appears, so nothing typed after it is ever shown.
    if (!hideInput(m_tty)) {
        return std::nullopt;
    }
    std::optional<QString> answer;
    if (writeAll(m_tty, printable(prompt))) {
        answer = readLine(m_tty);
    }
    showInput(m_tty);
    writeAll(m_tty, "\n");
    return answer;
}

// Errors and notes read the same on a terminal.
void TerminalConversation::tell(const QString& message, bool /*isError*/)
{
    if (m_tty < 0) {
        return;
    }
    QByteArray line = printable(message);
    if (!line.endsWith('\n')) {
        line += '\n';
    }
    writeAll(m_tty, line);
}
