#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class CallerSignals;
class EditorSignals;

// How the user's editor ended.
struct EditorRun
{
    // Why what the editor left is not to be saved; none when it ended well.
    std::optional<QString> failure;
    // The signal that asked for the edit to end, after which the editor and everything it
    // started were ended; 0 when none came.
    int endingSignal = 0;
};

// "SIGKILL" for 9: the name a user looks up.
QString signalName(int signo);

// Runs the editor the user chose on the file, in the foreground of the terminal, and waits for
// it to end. A signal that asks for the end (see EditorSignals) is passed on to the editor and
// to every process below it; what has not ended a few seconds later is killed, so this returns
// only once none of them runs.
QCoro::Task<EditorRun> runEditor(QString filePath, const CallerSignals& callerSignals,
                                 const EditorSignals& editorSignals);
