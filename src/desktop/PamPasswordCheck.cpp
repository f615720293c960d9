/*
 * Confirms the user's password by running one PAM transaction and relaying its prompts to a
 * PasswordConversation. The confirm method looks up the account name, starts the conversation,
 * then hands PAM the converse callback with a ConversationState on its own stack. PAM calls back
 * during authentication or the account check; each answer is copied into malloc memory that PAM
 * takes over, and the local copies are wiped. A withheld answer is recorded in that state, which
 * decides between cancelled and failed once PAM has returned.
 */
#include "PamPasswordCheck.h"

#include <QByteArray>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <pwd.h>
#include <security/pam_appl.h>
#include <unistd.h>
#include <vector>

namespace {

// Goes by the effective user id, not the real one, and gives nothing when the lookup fails, finds
// no entry or finds an empty name.
std::optional<QByteArray> effectiveUserName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0) {
        // sysconf returns -1 when the system states no limit, so a fixed size stands in.
        size = 16384;
    }
    std::vector<char> buffer(static_cast<std::size_t>(size));
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_name || !*found->pw_name) {
        return std::nullopt;
    }
    // The name points into the local buffer, so it must be copied out before returning.
    return QByteArray(found->pw_name);
}

// Only an unshared buffer is ours to wipe; a shared one belongs to whoever else holds it.
void wipe(QByteArray& bytes)
{
    // The test has to come before data(), which would detach a shared buffer and leave only the
    // fresh copy wiped.
    if (!bytes.isEmpty() && bytes.isDetached()) {
        explicit_bzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
    }
}

void wipe(QString& text)
{
    if (!text.isEmpty() && text.isDetached()) {
        // The size counts UTF-16 units, not bytes: 8 units are 16 bytes to clear.
        explicit_bzero(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    }
}

// Works on a partly filled array, because calloc left the entries not yet answered null. The
// length must be taken before the text is cleared.
void freeResponses(pam_response* responses, int count)
{
    for (int i = 0; i < count; ++i) {
        if (char* answer = responses[i].resp) {
            explicit_bzero(answer, std::strlen(answer));
            std::free(answer);
        }
    }
    std::free(responses);
}

// A copy PAM can free(); the caller's buffer is left for the caller to wipe.
char* mallocCopy(const QByteArray& bytes)
{
    const auto length = static_cast<std::size_t>(bytes.size());
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy) {
        return nullptr;
    }
    std::memcpy(copy, bytes.constData(), length);
    copy[length] = '\0';
    return copy;
}

// What the PAM conversation talks through, and whether the user withheld an answer: modules
// turn a failed conversation into a status of their own choosing (PAM_CONV_ERR, PAM_AUTH_ERR,
// PAM_ABORT), so a cancel can only be told from a refusal here.
struct ConversationState
{
    PasswordConversation& conversation;
    bool withheld = false;
};

int converse(int count, const pam_message** messages, pam_response** responses, void* data)
{
    // Cleared before any check, so that no error return leaves the caller a stale pointer.
    if (responses) {
        *responses = nullptr;
    }
    if (count <= 0 || count > PAM_MAX_NUM_MSG || !messages || !data) {
        return PAM_CONV_ERR;
    }

    auto& state = *static_cast<ConversationState*>(data);
    PasswordConversation& conversation = state.conversation;
    // Some modules pass no place for responses when they only have something to say.
    pam_response* replies = nullptr;
    if (responses) {
        replies = static_cast<pam_response*>(
            std::calloc(static_cast<std::size_t>(count), sizeof(pam_response)));
        if (!replies) {
            return PAM_BUF_ERR;
        }
    }
    // Every exit after the allocation goes through here: on failure PAM is handed no array, so the
    // answers gathered so far are wiped and freed on this side.
    const auto fail = [&](int status) {
        if (replies) {
            freeResponses(replies, count);
        }
        return status;
    };

    for (int i = 0; i < count; ++i) {
        const pam_message* message = messages[i];
        if (!message) {
            return fail(PAM_CONV_ERR);
        }
        const QString text = QString::fromUtf8(message->msg ? message->msg : "");
        switch (message->msg_style) {
        case PAM_PROMPT_ECHO_OFF:
        case PAM_PROMPT_ECHO_ON: {
            if (!replies) {
                return fail(PAM_CONV_ERR);
            }
            std::optional<QString> answer =
                conversation.ask(text, message->msg_style == PAM_PROMPT_ECHO_ON);
            if (!answer) {
                // Set before failing, since the status returned to PAM is the same as for a
                // malformed message.
                state.withheld = true;
                return fail(PAM_CONV_ERR);
            }
            QByteArray bytes = answer->toUtf8();
            wipe(*answer);
            replies[i].resp = mallocCopy(bytes);
            // Wiped before the copy is checked, so running out of memory takes the same path.
            wipe(bytes);
            if (!replies[i].resp) {
                return fail(PAM_BUF_ERR);
            }
            break;
        }
        case PAM_ERROR_MSG:
        case PAM_TEXT_INFO:
            conversation.tell(text, message->msg_style == PAM_ERROR_MSG);
            break;
        default:
            return fail(PAM_CONV_ERR);
        }
    }
    if (responses) {
        *responses = replies;
    }
    return PAM_SUCCESS;
}

} // namespace

PamPasswordCheck::PamPasswordCheck(QString service) : m_service(std::move(service)) {}

PasswordCheckOutcome PamPasswordCheck::confirm(const QString& reason,
                                               PasswordConversation& conversation)
{
    // Checked before the conversation starts, so a missing account name or service fails without
    // prompting anyone.
    const std::optional<QByteArray> user = effectiveUserName();
    if (!user || m_service.isEmpty()) {
        return PasswordCheckOutcome::failed;
    }
    if (!conversation.start(reason)) {
        return PasswordCheckOutcome::cancelled;
    }

    // PAM holds a pointer to this state until pam_end, so it must outlive the handle.
    ConversationState state{conversation};
    const pam_conv conv{&converse, &state};
    pam_handle_t* handle = nullptr;
    int status = pam_start(m_service.toUtf8().constData(), user->constData(), &conv, &handle);
    if (status != PAM_SUCCESS) {
        if (handle) {
            pam_end(handle, status);
        }
        return PasswordCheckOutcome::failed;
    }
    // An account without a password would otherwise pass without anyone typing anything.
    status = pam_authenticate(handle, PAM_DISALLOW_NULL_AUTHTOK);
    // The account check runs only after the password was accepted; its status then replaces the
    // first, so an expired account ends as failed.
    if (status == PAM_SUCCESS) {
        status = pam_acct_mgmt(handle, PAM_DISALLOW_NULL_AUTHTOK);
    }
    pam_end(handle, status);
    if (status == PAM_SUCCESS) {
        return PasswordCheckOutcome::verified;
    }
    // Reached only on failure: if PAM succeeds despite a withheld answer, the result is still
    // verified.
    return state.withheld ? PasswordCheckOutcome::cancelled : PasswordCheckOutcome::failed;
}
