// The least a command of this executable can cost: a process that links Qt Core, as quorvel
// does, turns its first argument into a QString and asks whether that file exists. What
// `quorvel list` and `quorvel run` cost beyond this is their own work.
#include <QFileInfo>
#include <QString>

int main(int argc, char* argv[])
{
    return argc > 1 && QFileInfo::exists(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
