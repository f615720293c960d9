// The panel and the profiles window under a light and a dark palette, switched while both are
// shown: every text and symbol must stand out from what is behind it, measured on their pixels.
// Set QUORVEL_SCREENSHOTS to a folder to keep the pictures measured.
#include "Contrast.h"
#include "MenuView.h"
#include "ProfileSegment.h"
#include "ProfilesView.h"
#include "Store.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestStoreServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// What is behind an element is the colour most of its pixels have; the element stands out by
// the contrast of its strongest pixel against that.
qreal standingOut(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y) | 0xff000000];
        }
    }
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    qreal strongest = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        strongest = std::max(strongest, contrastRatio(QColor(it.key()), QColor(background)));
    }
    return strongest;
}

struct Measured
{
    QString element;
    qreal contrast;
    qreal required;
};

QString describe(const QWidget* widget)
{
    QString name = widget->objectName();
    if (name.isEmpty()) {
        name = widget->accessibleName();
    }
    return QString::fromLatin1(widget->metaObject()->className()) + u" \""_s + name + u'"';
}

// Every shown, enabled text and symbol of the window, with the contrast it needs: texts 4.5:1,
// symbols 3:1.
QList<Measured> measure(QWidget* window)
{
    const QImage shot = window->grab().toImage();
    QList<Measured> measured;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || !widget->isEnabled() || widget->width() < 4 ||
            widget->height() < 4) {
            continue;
        }
        qreal required = 0;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            required = !label->text().trimmed().isEmpty() ? 4.5 : !label->pixmap().isNull() ? 3 : 0;
        } else if (qobject_cast<ProfileSegment*>(widget)) {
            required = 4.5; // paints its name itself, outside the button's text
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            required = !button->text().trimmed().isEmpty() ? 4.5 : !button->icon().isNull() ? 3 : 0;
        }
        if (required == 0) {
            continue;
        }
        const QRect area = QRect(widget->mapTo(window, QPoint()), widget->size())
                               .intersected(shot.rect().adjusted(0, 0, 0, 0));
        if (area.isEmpty()) {
            continue;
        }
        measured.append({describe(widget), standingOut(shot.copy(area)), required});
    }
    return measured;
}

} // namespace

class PaletteContrastTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<MenuView> m_panel;
    std::unique_ptr<ProfilesView> m_window;

    void addProject(const QString& name, const QByteArray& env)
    {
        const QString folder = m_root->filePath(name);
        QDir().mkpath(folder);
        writeFile(folder + u"/.env"_s, env);
        writeFile(folder + u"/.env.staging"_s, "A=2\n");
        writeFile(folder + u"/.env.example"_s, "A=\nB=\n");
        m_store->addProject(folder);
    }

    void checkBothWindows(const QString& paletteName)
    {
        const QString screenshots = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
        QStringList faint;
        for (QWidget* window :
             {static_cast<QWidget*>(m_panel.get()), static_cast<QWidget*>(m_window.get())}) {
            if (!screenshots.isEmpty()) {
                window->grab().save(screenshots + u'/' + window->objectName() + u'-' + paletteName +
                                    u".png"_s);
            }
            const QList<Measured> measured = measure(window);
            QVERIFY2(!measured.isEmpty(), qPrintable(window->objectName()));
            for (const Measured& element : measured) {
                if (element.contrast < element.required) {
                    faint.append(
                        u"%1 in %2: %3:1, needs %4:1"_s.arg(element.element, window->objectName())
                            .arg(element.contrast, 0, 'f', 2)
                            .arg(element.required));
                }
            }
        }
        QVERIFY2(faint.isEmpty(), qPrintable(paletteName + u": "_s + faint.join(u"; "_s)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
        m_root = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<Store>(QList<Project>{},
                                          testStoreServices(m_root->filePath(u"config"_s)));
        addProject(u"api"_s, "A=1\n");
        // Its .env lacks B from .env.example: a warning line with its symbol.
        addProject(u"web"_s, "A=1\n");
        addProject(u"worker"_s, "A=1\nB=2\n");
        m_panel = std::make_unique<MenuView>(*m_store, 360, 460);
        m_panel->show();
        m_window = std::make_unique<ProfilesView>(*m_store);
        m_window->resize(760, 480);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Light, then dark, then light again, without reopening anything: what is computed once at
    // construction fails on the way.
    void switchedWhileShown_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << QApplication::style()->standardPalette();
        QTest::newRow("dark") << darkerSchemePalette();
        QTest::newRow("light again") << QApplication::style()->standardPalette();
    }

    void switchedWhileShown()
    {
        QFETCH(QPalette, palette);
        QApplication::setPalette(palette);
        QApplication::processEvents();
        checkBothWindows(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_panel.reset();
        m_store.reset();
    }
};

QTEST_MAIN(PaletteContrastTest)
#include "tst_palettecontrast.moc"
