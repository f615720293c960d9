// Times the compare sheet of two profiles of about 1 MB each whose 10,381 keys all differ, from
// its construction until it is shown, and reports the resident memory it takes while open. The
// diff itself is timed alone, to tell its share from the sheet's. The first sheet of a run also
// pays for loading fonts, style and icons; the figures of the second are the sheet's own.
#include "CompareView.h"
#include "DotEnv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int keyCount = 10381;

// Keys of realistic length with values of about 100 bytes, so the text is about 1 MB.
QString profile(int shift)
{
    QString text;
    for (int i = 0; i < keyCount; ++i) {
        // Every tenth key is only in one text, the others differ in their values.
        if (i % 10 == shift) {
            continue;
        }
        text += u"SERVICE_%1_CONNECTION_URL=postgres://user:secret-%2@db-%1.example.com:5432/"
                "database_%1?sslmode=require\n"_s.arg(i)
                    .arg(shift);
    }
    return text;
}

// The resident set in kibibytes, as the kernel counts it.
qint64 residentKiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

} // namespace

class CompareBenchmark : public QObject
{
    Q_OBJECT

private:
    QString m_left = profile(1);
    QString m_right = profile(2);

private Q_SLOTS:
    void diffAlone()
    {
        qsizetype count = 0;
        QBENCHMARK
        {
            count = DotEnv::diff(m_left, m_right).size();
        }
        QCOMPARE(count, keyCount);
    }

    // Construction, then showing until the window is exposed and painted once; the memory it
    // holds is read while it is open and again after it is gone.
    void sheetShown()
    {
        const QList<KeyDiff> diffs = DotEnv::diff(m_left, m_right);
        QCOMPARE(diffs.size(), keyCount);
        const qint64 before = residentKiB();
        qint64 built = 0;
        qint64 shown = 0;
        qint64 open = 0;
        QBENCHMARK_ONCE
        {
            QElapsedTimer timer;
            timer.start();
            auto view = std::make_unique<CompareView>(u"local"_s, u"staging"_s, diffs);
            built = timer.elapsed();
            view->show();
            QVERIFY(QTest::qWaitForWindowExposed(view.get()));
            view->repaint();
            shown = timer.elapsed();
            open = residentKiB();
        }
        QCoreApplication::processEvents();
        const qint64 after = residentKiB();
        qInfo("built in %lld ms, shown in %lld ms", built, shown);
        qInfo("resident: %lld KiB before, %lld KiB while open (+%lld KiB), %lld KiB after", before,
              open, open - before, after);
    }
};

QTEST_MAIN(CompareBenchmark)
#include "bench_compare.moc"
