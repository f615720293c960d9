#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

// Keeps a picture of the widget as the test sees it when QUORVEL_SCREENSHOTS names a folder.
inline void saveScreenshot(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
    if (!folder.isEmpty()) {
        QVERIFY(widget->grab().save(folder + u'/' + name + QStringLiteral(".png")));
    }
}
