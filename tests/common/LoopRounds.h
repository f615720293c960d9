#pragma once

#include <QByteArrayList>
#include <QList>

// The lines of one command's output and its exit status, for each command a shell loop ran; the
// loop prints "exit <status>" after each command.
struct Round
{
    QByteArrayList lines;
    int status = -1;
};

inline QList<Round> roundsOf(const QByteArray& output)
{
    QList<Round> rounds(1);
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("exit ")) {
            rounds.last().status = line.mid(5).toInt();
            rounds.append(Round{});
        } else if (!line.isEmpty()) {
            rounds.last().lines.append(line);
        }
    }
    rounds.removeLast();
    return rounds;
}
