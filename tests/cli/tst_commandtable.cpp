// The words the dispatcher runs against the words help and the usage failures describe: the two
// lists are kept apart so that the commands can say how they are typed without knowing the
// dispatcher, and they must still name the same commands in the same order.
#include "CommandTable.h"
#include "CommandUsage.h"

#include <QTest>
#include <cstring>

using namespace Qt::StringLiterals;

class CommandTableTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A command help lists that does not run would be refused as unknown, with itself as the
    // guess; one that runs without a line in help would be found by no one.
    void helpDescribesEveryCommandThatRuns()
    {
        QStringList described;
        for (const CommandUsage& usage : commandUsages()) {
            if (std::strlen(usage.description) > 0) {
                described.append(QString::fromUtf8(usage.word));
            }
        }
        QStringList running;
        for (const CommandEntry& entry : commandTable()) {
            QVERIFY2(entry.run, entry.word);
            running.append(QString::fromUtf8(entry.word));
        }
        QCOMPARE(running, described);
    }

    void findsCommand_data()
    {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<bool>("runs");
        QTest::addRow("a command on the store") << "switch"_ba << true;
        QTest::addRow("the last in help") << "unprotect"_ba << true;
        QTest::addRow("list needs no store") << "list"_ba << false;
        QTest::addRow("run needs no store") << "run"_ba << false;
        QTest::addRow("help") << "help"_ba << false;
        QTest::addRow("--help") << "--help"_ba << false;
        QTest::addRow("-V") << "-V"_ba << false;
        QTest::addRow("another case") << "Switch"_ba << false;
        QTest::addRow("a prefix") << "stat"_ba << false;
        QTest::addRow("longer than a command") << "statuses"_ba << false;
        QTest::addRow("empty") << ""_ba << false;
    }

    void findsCommand()
    {
        QFETCH(QByteArray, word);
        QFETCH(bool, runs);
        QCOMPARE(findCommand(word.constData()) != nullptr, runs);
    }
};

QTEST_GUILESS_MAIN(CommandTableTest)
#include "tst_commandtable.moc"
