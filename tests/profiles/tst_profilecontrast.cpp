// Every profile colour where it is drawn, in a light and a dark palette: the keys of the editor,
// the "In .env" tag, the sidebar's rings and the panel's dots must stand out from what is painted
// behind them (texts 4.5:1, symbols 3:1) and still show the profile's own hue. Measured on the
// colours the widgets use and on the pixels they paint. Set QUORVEL_SCREENSHOTS to a folder to
// keep the pictures measured.
#include "Contrast.h"
#include "EnvTextView.h"
#include "MenuView.h"
#include "ProfileEditor.h"
#include "ProfileSegment.h"
#include "ProfileTint.h"
#include "ProfilesView.h"
#include "Screenshot.h"
#include "SidebarRow.h"
#include "StatusLabel.h"
#include "Store.h"
#include "Tag.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestStoreServices.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace {

QColor mostCommon(const QImage& image)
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
    return QColor(background);
}

// The pixel of the area that stands out most from the ground: the ink of a symbol or a text,
// where antialiasing leaves its edges paler.
QColor strongest(const QImage& image, const QColor& ground)
{
    QColor chosen = ground;
    qreal best = 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel(image.pixel(x, y));
            if (const qreal ratio = contrastRatio(pixel, ground); ratio > best) {
                best = ratio;
                chosen = pixel;
            }
        }
    }
    return chosen;
}

QColor tintOf(const QString& profile)
{
    const ProfileTint tint = profileTint(profile);
    return QColor::fromRgbF(float(tint.red), float(tint.green), float(tint.blue));
}

// Hues on the colour circle, 0 to 1, apart by at most `tolerance` either way round.
bool isSameHue(const QColor& drawn, const QColor& tint, qreal tolerance = 0.04)
{
    const qreal distance = std::abs(drawn.hslHueF() - tint.hslHueF());
    return drawn.hslSaturationF() > 0.2 && std::min(distance, 1 - distance) <= tolerance;
}

QRect areaIn(const QWidget* widget, const QWidget* window)
{
    return QRect(widget->mapTo(window, QPoint()), widget->size());
}

} // namespace

class ProfileContrastTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<Store> m_store;
    QStringList m_faint;

    QUuid projectId() const { return m_store->projects().first().id; }

    void require(const QString& element, const QColor& ink, const QColor& ground, qreal needed)
    {
        const qreal ratio = contrastRatio(ink, ground);
        if (ratio < needed) {
            m_faint.append(u"%1: %2 on %3 is %4:1, needs %5:1"_s
                               .arg(element, ink.name(QColor::HexArgb), ground.name())
                               .arg(ratio, 0, 'f', 2)
                               .arg(needed));
        }
    }

    void requireHue(const QString& element, const QColor& drawn, const QColor& tint)
    {
        if (!isSameHue(drawn, tint)) {
            m_faint.append(
                u"%1: %2 is not the hue of %3"_s.arg(element, drawn.name(), tint.name()));
        }
    }

    // The keys and the other words of the text, in the colours the highlighter gave them,
    // against the box painted behind the text.
    void checkText(ProfilesView& window, const QImage& shot, const QString& profile)
    {
        auto* text = window.findChild<EnvTextView*>();
        QVERIFY(text);
        const QColor ground = mostCommon(shot.copy(areaIn(text->viewport(), &window)));
        int keys = 0;
        for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
            for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
                const QString words = block.text().mid(range.start, range.length);
                const QColor ink = range.format.foreground().color();
                require(u"text \"%1\""_s.arg(words), ink, ground, 4.5);
                if (range.format.fontWeight() == QFont::DemiBold) {
                    ++keys;
                    requireHue(u"key \"%1\""_s.arg(words), ink, tintOf(profile));
                }
            }
        }
        QVERIFY2(keys > 0, "no key was coloured");
    }

    void checkTag(ProfilesView& window, const QImage& shot, const QString& objectName)
    {
        auto* tag = window.findChild<Tag*>(objectName);
        QVERIFY2(tag && tag->isVisible(), qPrintable(objectName));
        const QColor capsule = mostCommon(shot.copy(areaIn(tag, &window)));
        auto* text = tag->findChild<QLabel*>(u"tagText"_s);
        require(tag->text() + u" tag's words"_s, text->palette().color(QPalette::WindowText),
                capsule, 4.5);
        auto* symbol = tag->findChild<QLabel*>(u"tagSymbol"_s);
        require(tag->text() + u" tag's symbol"_s,
                strongest(shot.copy(areaIn(symbol, &window)), capsule), capsule, 3);
    }

    // A button filled with the accent, its words white on it.
    void checkProminentButton(ProfilesView& window, const QImage& shot, const QString& objectName)
    {
        auto* button = window.findChild<QWidget*>(objectName);
        QVERIFY2(button && button->isVisible(), qPrintable(objectName));
        const QImage area = shot.copy(areaIn(button, &window));
        const QColor fill = mostCommon(area);
        require(objectName + u"'s words"_s, strongest(area, fill), fill, 4.5);
    }

    // Each row's ring (or its filled dot, for the one in .env) and name against the row, the
    // chosen row on the selection's colour.
    void checkSidebar(ProfilesView& window, const QImage& shot)
    {
        const QList<SidebarRow*> rows = window.findChildren<SidebarRow*>();
        QVERIFY(!rows.isEmpty());
        for (const SidebarRow* row : rows) {
            const QString name = row->accessibleName().section(u',', 0, 0);
            const QImage area = shot.copy(areaIn(row, &window));
            const QColor ground = mostCommon(area);
            // The dot's 10-point frame, 10 points from the row's left edge.
            const QColor ring = strongest(area.copy(10, area.height() / 2 - 5, 10, 10), ground);
            require(u"sidebar dot of "_s + name, ring, ground, 3);
            requireHue(u"sidebar dot of "_s + name, ring, tintOf(name));
            require(u"sidebar name "_s + name,
                    strongest(area.copy(28, 0, area.width() / 2, area.height()), ground), ground,
                    4.5);
        }
    }

    // Each segment's dot and name against what the grid paints beneath the segment. The dot is
    // the first thing drawn from the left, a 6-point circle on the middle line.
    void checkPanel(MenuView& panel, const QImage& shot)
    {
        const QList<ProfileSegment*> segments = panel.findChildren<ProfileSegment*>();
        QVERIFY(!segments.isEmpty());
        for (const ProfileSegment* segment : segments) {
            if (!segment->isVisibleTo(&panel)) {
                continue;
            }
            const QImage area = shot.copy(areaIn(segment, &panel));
            const QColor ground = mostCommon(area);
            const int middle = area.height() / 2;
            int left = 0;
            while (left < area.width() &&
                   contrastRatio(QColor(area.pixel(left, middle)), ground) < 1.05) {
                ++left;
            }
            QVERIFY2(left + 12 < area.width(), qPrintable(segment->name()));
            const QColor dot = strongest(area.copy(left, middle - 3, 6, 7), ground);
            const QString element = u"panel dot of "_s + segment->name();
            require(element, dot, ground, 3);
            requireHue(element, dot, tintOf(segment->name()));
            require(
                u"panel name "_s + segment->name(),
                strongest(area.copy(left + 9, 0, area.width() - left - 9, area.height()), ground),
                ground, 4.5);
        }
    }

    void addProject(const QStringList& profiles)
    {
        const QString folder = m_root->filePath(u"api"_s);
        QDir().mkpath(folder);
        writeFile(folder + u"/.env"_s, "A=1\n");
        for (const QString& profile : profiles) {
            writeFile(folder + u"/.env."_s + profile,
                      "# a comment\nexport API_KEY=abc\nPORT=8080\n");
        }
        m_store->addProject(folder);
    }

    void choose(ProfilesView& window, const QString& profile)
    {
        for (SidebarRow* row : window.findChildren<SidebarRow*>()) {
            if (row->accessibleName().section(u',', 0, 0) == profile) {
                window.findChild<QScrollArea*>(u"sidebar"_s)->ensureWidgetVisible(row);
                QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2));
                return;
            }
        }
        QFAIL(qPrintable(u"no row for "_s + profile));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
        m_root = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<Store>(QList<Project>{},
                                          testStoreServices(m_root->filePath(u"config"_s)));
        // A profile of each colour: the three of the palette (scalar sums 120, 421 and 98), green,
        // orange, red and a protected red one.
        addProject(
            {u"x"_s, u"main"_s, u"b"_s, u"local"_s, u"staging"_s, u"master"_s, u"production"_s});
        QCOMPARE(m_store->projects().size(), 1);
    }

    void eachColourInEachPalette_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<QString>("profile");
        const QList<std::pair<const char*, QPalette>> palettes{
            {"light", QApplication::style()->standardPalette()}, {"dark", darkerSchemePalette()}};
        for (const auto& [paletteName, palette] : palettes) {
            for (const char* profile :
                 {"x", "main", "b", "local", "staging", "master", "production"}) {
                QTest::addRow("%s %s", profile, paletteName)
                    << palette << QString::fromLatin1(profile);
            }
        }
    }

    // The profile in .env and chosen in the window, so that its tag, its filled dot and its
    // lit segment are drawn too.
    void eachColourInEachPalette()
    {
        QFETCH(QPalette, palette);
        QFETCH(QString, profile);
        QApplication::setPalette(palette);
        QCOMPARE(m_store->switchProfile(profile, projectId(), true), SwitchOutcome::switched);
        m_faint.clear();

        MenuView panel(*m_store, 360, 460);
        panel.show();
        ProfilesView window(*m_store);
        window.resize(760, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        choose(window, profile);
        QTRY_VERIFY(window.findChild<ProfileEditor*>());
        QApplication::processEvents();

        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        saveScreenshot(&window, u"contrast-window-"_s + tag);
        saveScreenshot(&panel, u"contrast-panel-"_s + tag);
        const QImage windowShot = window.grab().toImage();
        const QImage panelShot = panel.grab().toImage();

        checkTag(window, windowShot, u"activeTag"_s);
        if (profile == u"production"_s) {
            checkTag(window, windowShot, u"protectedTag"_s);
            checkProminentButton(window, windowShot, u"unlockProfileButton"_s);
        } else {
            checkText(window, windowShot, profile);
        }
        checkSidebar(window, windowShot);
        checkPanel(panel, panelShot);
        QVERIFY2(m_faint.isEmpty(), qPrintable(m_faint.join(u"\n"_s)));
    }

    void countsKeepTheirWords_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("hasOthers");
        // Lines other loaders read otherwise, and a value that needs quotes: their messages take
        // the status line's room.
        const QByteArray crowded = "GREETING=hello # hi\nBIN=$HOME/bin\nSPACED=two words\n";
        QTest::addRow("alone") << QByteArray("A=1\n") << u"1 variable"_s << false;
        QTest::addRow("none") << QByteArray("# only a comment\n") << u"0 variables"_s << false;
        QTest::addRow("three, beside the other messages") << crowded << u"3 variables"_s << true;
        QByteArray many = crowded;
        for (int key = 0; key < 1234; ++key) {
            many += "KEY_" + QByteArray::number(key) + "=1\n";
        }
        QTest::addRow("a thousand and more, beside the other messages")
            << many << u"1237 variables"_s << true;
    }

    // The editor at the narrowest the window lets it be: the words beside the count give way,
    // the count does not.
    void countsKeepTheirWords()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, count);
        QFETCH(bool, hasOthers);
        QApplication::setPalette(QApplication::style()->standardPalette());
        const QString folder = m_root->filePath(u"narrow"_s);
        QDir().mkpath(folder);
        writeFile(folder + u"/.env"_s, text);
        QTemporaryDir config;
        Store store({}, testStoreServices(config.path()));
        store.addProject(folder);
        QCOMPARE(store.projects().size(), 1);
        ProfileEditor editor(store, store.projects().first(), u"default"_s);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        if (hasOthers) {
            QTRY_VERIFY(editor.findChild<QWidget*>(u"disagreementButton"_s)->isVisible());
            QVERIFY(editor.findChild<QWidget*>(u"quoteButton"_s)->isVisible());
        }
        // The narrowest the window lets it be. Each level of layouts passes its new minimum up in
        // an event of its own: the buttons' words, which take their room, show the line settled.
        editor.resize(1, 480);
        for (const QString& name : {u"disagreementButton"_s, u"quoteButton"_s}) {
            const auto* button = editor.findChild<QWidget*>(name);
            if (button->isVisible()) {
                QTRY_VERIFY2(button->width() >= button->sizeHint().width(), qPrintable(name));
            }
        }
        saveScreenshot(&editor,
                       u"contrast-status-line-"_s +
                           QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));

        auto* status = editor.findChild<StatusLabel*>(u"variableCount"_s);
        QVERIFY(status);
        QCOMPARE(status->title(), count);
        QStringList shown;
        for (const QLabel* label : status->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                shown.append(label->text());
            }
        }
        QCOMPARE(shown, QStringList{count});
        QCOMPARE(editor.findChild<StatusLabel*>(u"storageLabel"_s)->isVisible(), true);
    }

    void cleanupTestCase() { m_store.reset(); }
};

QTEST_MAIN(ProfileContrastTest)
#include "tst_profilecontrast.moc"
