// The alerts of the interface show names as typed: a project or profile name is a file name,
// and file names may look like markup.
#include "Alert.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

class AlertTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesAreShownAsTyped()
    {
        const QString name = u"<b>app</b> &amp; <img src=x>"_s;
        QMessageBox* alert =
            Alert::make(u"testAlert"_s, QMessageBox::Warning, u"Remove "_s + name + u"?"_s,
                        u"Delete \u201C"_s + name + u"\u201D"_s,
                        {{u"OK"_s, QMessageBox::AcceptRole, u"okButton"_s}});
        alert->show();
        QStringList shown;
        for (const QLabel* label : alert->findChildren<QLabel*>()) {
            if (label->text().isEmpty() || !label->pixmap().isNull()) {
                continue;
            }
            QCOMPARE(label->textFormat(), Qt::PlainText);
            shown << label->text();
        }
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown.contains(u"Remove "_s + name + u"?"_s));
        QVERIFY(shown.contains(u"Delete \u201C"_s + name + u"\u201D"_s));
        delete alert;
    }
};

QTEST_MAIN(AlertTest)
#include "tst_alert.moc"
