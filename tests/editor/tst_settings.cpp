// SPDX-License-Identifier: MIT
// The window's position and size in the settings store, which lives in a folder of the test's own.
#include "editortest.h"

#include <QScreen>
#include <QSettings>

// Tests the window's geometry in both directions: a stored position and size are read by a new
// MainWindow, and closing a window writes them back. The tests share only the store on disk, which
// init() empties before they run; each opens it anew under the same organisation and application
// names. Tests that seed the store do so before building the window, and tests of closing read it
// once close() has returned. The expected places are worked out from the primary screen's
// available area, so they follow the screen the tests run on.
class SettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void storeIsInTheTestFolder();
    void readsWhatIsStored_data();
    void readsWhatIsStored();
    void frameFitsOnTheScreen_data();
    void frameFitsOnTheScreen();
    void closeStoresGeometry();
    void cancelledCloseStoresNothing();
    void discardedCloseStoresGeometry();
};

// Qt Test calls this before each test function and again before each data row, so a row that
// leaves a key out does not find the one an earlier row wrote.
void SettingsTest::init()
{
    QSettings settings(QStringLiteral("Kalvenor"), QStringLiteral("Folivant Example"));
    settings.clear();
    settings.sync();
}

void SettingsTest::storeIsInTheTestFolder()
{
    QSettings settings(QStringLiteral("Kalvenor"), QStringLiteral("Folivant Example"));
    QVERIFY2(settings.fileName().startsWith(qEnvironmentVariable("HOME")),
             qPrintable(settings.fileName()));
    // The organisation name becomes the folder and the application name the file, as QSettings
    // does for its native format on Unix.
    QVERIFY(settings.fileName().endsWith("Kalvenor/Folivant Example.conf"));
}

// Stored values are taken where they are a point and a size that fit on the screen; anything
// else gives the defaults, and a place off the screen or a size larger than it is brought back.
void SettingsTest::readsWhatIsStored_data()
{
    QTest::addColumn<QVariant>("storedPos"); // invalid: key missing
    QTest::addColumn<QVariant>("storedSize");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QSize>("size");

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("no record") << QVariant() << QVariant() << QPoint(200, 200) << QSize(400, 400);
    QTest::newRow("only pos") << QVariant(QPoint(30, 40)) << QVariant() << QPoint(30, 40)
                              << QSize(400, 400);
    QTest::newRow("only size") << QVariant() << QVariant(QSize(520, 310)) << QPoint(200, 200)
                               << QSize(520, 310);
    // The two keys fall back separately: the unusable position gives 200,200 while the stored
    // 300x300 is still used.
    QTest::newRow("pos not a point") << QVariant(QString("left")) << QVariant(QSize(300, 300))
                                     << QPoint(200, 200) << QSize(300, 300);
    QTest::newRow("size not a size") << QVariant(QPoint(10, 20)) << QVariant(QString("large"))
                                     << QPoint(10, 20) << QSize(400, 400);
    QTest::newRow("size a point") << QVariant() << QVariant(QPoint(300, 300)) << QPoint(200, 200)
                                  << QSize(400, 400);
    // QSize(0, 0) passes isValid() in Qt and fails only isEmpty(), so a validity check alone would
    // not give the default here.
    QTest::newRow("empty size") << QVariant() << QVariant(QSize(0, 0)) << QPoint(200, 200)
                                << QSize(400, 400);
    // One negative side is enough to drop the whole size; the good height of 300 is not kept.
    QTest::newRow("negative size")
        << QVariant() << QVariant(QSize(-5, 300)) << QPoint(200, 200) << QSize(400, 400);
    // QRect::right() is the last column inside, hence the + 1. On a screen 1920 wide starting at
    // 0, right() is 1919 and a width of 400 gives x = 1520.
    QTest::newRow("off the screen, right and below")
        << QVariant(QPoint(3000, 2000)) << QVariant(QSize(400, 300))
        << QPoint(screen.right() + 1 - 400, screen.bottom() + 1 - 300) << QSize(400, 300);
    QTest::newRow("off the screen, left and above")
        << QVariant(QPoint(-5000, -20)) << QVariant(QSize(400, 300)) << screen.topLeft()
        << QSize(400, 300);
    // A window cut down to the screen's size fits only at its top left corner, so the stored
    // 100,100 gives way too.
    QTest::newRow("larger than the screen")
        << QVariant(QPoint(100, 100)) << QVariant(QSize(100000, 100000)) << screen.topLeft()
        << screen.size();
}

void SettingsTest::readsWhatIsStored()
{
    QFETCH(QVariant, storedPos);
    QFETCH(QVariant, storedSize);
    QFETCH(QPoint, pos);
    QFETCH(QSize, size);
    {
        // The block destroys this object, which writes out its changes, before the window is
        // built.
        QSettings settings(QStringLiteral("Kalvenor"), QStringLiteral("Folivant Example"));
        // An invalid value must not be passed on: setValue() would create the key, and the row is
        // about a missing one.
        if (storedPos.isValid())
            settings.setValue("pos", storedPos);
        if (storedSize.isValid())
            settings.setValue("size", storedSize);
    }
    MainWindow window;
    QCOMPARE(window.pos(), pos);
    QCOMPARE(window.size(), size);
}

void SettingsTest::frameFitsOnTheScreen_data()
{
    QTest::addColumn<QPoint>("storedPos");
    QTest::addColumn<QSize>("storedSize");
    // True where the frame is expected to end up somewhere other than the stored place.
    QTest::addColumn<bool>("moves");

    QTest::newRow("fits already") << QPoint(30, 40) << QSize(400, 300) << false;
    QTest::newRow("near the bottom right") << QPoint(3000, 2000) << QSize(400, 300) << true;
    QTest::newRow("as large as the screen") << QPoint(0, 0) << QSize(100000, 100000) << true;
}

// The stored place is fitted by the client size before the window has a frame; once shown, the
// frame (two pixels each side here) is brought on the screen too.
void SettingsTest::frameFitsOnTheScreen()
{
    QFETCH(QPoint, storedPos);
    QFETCH(QSize, storedSize);
    QFETCH(bool, moves);
    {
        QSettings settings(QStringLiteral("Kalvenor"), QStringLiteral("Folivant Example"));
        settings.setValue("pos", storedPos);
        settings.setValue("size", storedSize);
    }
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    MainWindow window;
    // Taken before show(), while the size is still the one fitted without a frame; the expected
    // frame size below is derived from it.
    const QRect placed = window.geometry();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Without a frame the two rectangles would be equal and the checks below would prove nothing.
    QVERIFY(window.frameGeometry() != window.geometry());
    // The move may come only after the window is exposed, so the check is repeated while events
    // run.
    QTRY_VERIFY2(screen.contains(window.frameGeometry()),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                .arg(window.frameGeometry().x())
                                .arg(window.frameGeometry().y())
                                .arg(window.frameGeometry().width())
                                .arg(window.frameGeometry().height())));
    if (!moves) {
        QCOMPARE(window.pos(), storedPos);
        QCOMPARE(window.size(), storedSize);
        return;
    }
    // Against the edge it overhung, and no smaller than the frame needs.
    QCOMPARE(window.frameGeometry().bottomRight(), screen.bottomRight());
    // The frame's own share is added to the size before showing, then cut to the screen. With two
    // pixels each side, 400x300 gives 404x304, while a window as large as the screen gives the
    // screen's size, so its client area has to shrink.
    QCOMPARE(window.frameGeometry().size(),
             (placed.size() + window.frameGeometry().size() - window.geometry().size())
                 .boundedTo(screen.size()));
}

void SettingsTest::closeStoresGeometry()
{
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.move(123, 77);
        window.resize(510, 320);
        // Waits for the new size to take effect, as it is what close() has to store.
        QTRY_COMPARE(window.size(), QSize(510, 320));
        QVERIFY(window.close());
    }
    QSettings settings(QStringLiteral("Kalvenor"), QStringLiteral("Folivant Example"));
    QCOMPARE(settings.value("pos"), QVariant(QPoint(123, 77)));
    QCOMPARE(settings.value("size"), QVariant(QSize(510, 320)));
    // Checks the type apart from the value, so that text that merely converts to a point would not
    // pass.
    QCOMPARE(settings.value("pos").userType(), int(QMetaType::QPoint));
    QCOMPARE(settings.value("size").userType(), int(QMetaType::QSize));
    // QSettings can answer from memory it shares within the process, so the text on disk is
    // checked as well.
    QFile file(settings.fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray ini = file.readAll();
    QVERIFY2(ini.contains("pos=@Point(123 77)") && ini.contains("size=@Size(510 320)"),
             ini.constData());

    MainWindow reopened;
    QCOMPARE(reopened.pos(), QPoint(123, 77));
    QCOMPARE(reopened.size(), QSize(510, 320));
}

void SettingsTest::cancelledCloseStoresNothing()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Unsaved text makes close() ask first.
    editorOf(window)->textCursor().insertText("unsaved");
    window.move(10, 10);
    // The answer is lined up before close(), which does not return until the modal box has been
    // dismissed.
    ModalScript script;
    script.press(QMessageBox::Cancel);
    QVERIFY(!window.close());
    QVERIFY(script.finished());
    QVERIFY(window.isVisible());
    QSettings settings(QStringLiteral("Kalvenor"), QStringLiteral("Folivant Example"));
    // The store was emptied by init(), so any key here, including one for the move to 10,10, would
    // come from this window.
    QVERIFY(settings.allKeys().isEmpty());
}

// Discard gives up the text but not the geometry, unlike Cancel, which stores neither.
void SettingsTest::discardedCloseStoresGeometry()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    editorOf(window)->textCursor().insertText("unsaved");
    window.move(60, 90);
    ModalScript script;
    script.press(QMessageBox::Discard);
    QVERIFY(window.close());
    QVERIFY(script.finished());
    QSettings settings(QStringLiteral("Kalvenor"), QStringLiteral("Folivant Example"));
    QCOMPARE(settings.value("pos").toPoint(), QPoint(60, 90));
    // The default size: the store was empty when the window was built, and the test only moves it.
    QCOMPARE(settings.value("size").toSize(), QSize(400, 400));
}

FOLIVANT_TEST_MAIN(SettingsTest)
#include "tst_settings.moc"
