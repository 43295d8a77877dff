// SPDX-License-Identifier: MIT
// The window as built: menus, tool bars, actions, pictures, status bar and title.
#include "editortest.h"

#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>
#include <QtEndian>

namespace {

// Turns a separator into "|", so that one list comparison checks wording, order and grouping
// together. The texts keep their & marks, which puts the mnemonics under test as well.
QStringList actionTexts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *action : actions)
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

// What the picture test needs from a PNG file. The header stays empty and the gamma 0 when the
// file has no such chunk, so a missing chunk fails the comparison with the expected value.
struct PngSummary
{
    QByteArray header; // width, height, bit depth, colour type, compression, filter, interlace
    // Chunk types in file order, repeats included, so that first(), last() and count() can be
    // asked of it.
    QStringList chunks;
    quint32 gamma = 0;
};

// Walks the chunks by their stated lengths without decoding any pixels. The signature and the
// checksums are stepped over, not verified; whether the picture decodes is left to QImage in
// pictures().
PngSummary readPng(const QByteArray &bytes)
{
    PngSummary png;
    // The first chunk follows the 8-byte PNG signature.
    int at = 8;
    // A chunk's length and type take 8 bytes; with fewer left there is no further chunk to read.
    while (at + 8 <= bytes.size()) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        const QByteArray type = bytes.mid(at + 4, 4);
        const QByteArray data = bytes.mid(at + 8, static_cast<int>(length));
        png.chunks << QString::fromLatin1(type);
        if (type == "IHDR")
            png.header = data;
        if (type == "gAMA")
            png.gamma = qFromBigEndian<quint32>(data.constData());
        // The length counts the data alone; 12 more bytes are the length field, the type and the
        // checksum, 4 each. The 13-byte IHDR at 8 thus leads to the next chunk at 8 + 12 + 13 =
        // 33.
        at += 12 + static_cast<int>(length);
    }
    return png;
}

} // namespace

// Qt Test runs the private slots in the order declared here, feeding a test the rows of the slot
// that has its name with _data added. Tests that need a window build their own, so what passes
// from one test to the next is process-wide: the clipboard and the registered resource bundle. A
// test that changes either has to leave it usable for those after it.
class WindowTest : public QObject
{
    Q_OBJECT

private slots:
    void menus();
    void actions_data();
    void actions();
    void toolBars();
    void pictures_data();
    void pictures();
    void resourcePathsAreExact();
    void bundleReleaseUnregisters();
    void sharpPicturesAtScaleTwo();
    void startsReadyAndUntitled();
    void cutAndCopyFollowSelection();
    void typingShowsMarker();
    void pastesPlainTextOnly_data();
    void pastesPlainTextOnly();
    void exitShortcutClosesCleanWindow();
    void aboutBox();
    void metaCast();
    void cutStatusMessageIsWholeInItsToolTip_data();
    void cutStatusMessageIsWholeInItsToolTip();
};

void WindowTest::menus()
{
    MainWindow window;
    QCOMPARE(actionTexts(window.menuBar()->actions()),
             (QStringList{"&File", "&Edit", "|", "&Help"}));
    // The separator counts as an entry: File is 0, Edit 1, the separator 2 and Help 3.
    const QList<QAction *> menus = window.menuBar()->actions();
    QCOMPARE(actionTexts(menus.at(0)->menu()->actions()),
             (QStringList{"&New", "&Open...", "&Save", "Save &As...", "|", "&Reload",
                          "Reopen with &Encoding...", "Save &with Encoding...", "|", "E&xit"}));
    QCOMPARE(actionTexts(menus.at(1)->menu()->actions()),
             (QStringList{"Cu&t", "&Copy", "&Paste", "|", "&Undo", "&Redo", "|", "Select &All", "|",
                          "&Find...", "Find &Next", "Find Pre&vious", "R&eplace...", "|",
                          "&Go to Line..."}));
    QCOMPARE(actionTexts(menus.at(3)->menu()->actions()), (QStringList{"&About", "About &Qt"}));
}

// The enabled column describes a fresh window with an empty document and an empty clipboard. Cut,
// Copy, Undo and Redo have nothing to act on and are off; Save and Paste are on even so.
void WindowTest::actions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("statusTip");
    QTest::addColumn<bool>("hasPicture");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("New") << "&New"
                         << "Ctrl+N"
                         << "Create a new file" << true << true;
    QTest::newRow("Open") << "&Open..."
                          << "Ctrl+O"
                          << "Open an existing file" << true << true;
    QTest::newRow("Save") << "&Save"
                          << "Ctrl+S"
                          << "Save the document to disk" << true << true;
    // An empty shortcut means that the action must have none, which actions() checks by counting
    // its shortcuts.
    QTest::newRow("Save As") << "Save &As..." << QString() << "Save the document under a new name"
                             << false << true;
    QTest::newRow("Exit") << "E&xit"
                          << "Ctrl+Q"
                          << "Exit the application" << false << true;
    QTest::newRow("Cut") << "Cu&t"
                         << "Ctrl+X"
                         << "Cut the current selection's contents to the clipboard" << true
                         << false;
    QTest::newRow("Copy") << "&Copy"
                          << "Ctrl+C"
                          << "Copy the current selection's contents to the clipboard" << true
                          << false;
    QTest::newRow("Paste") << "&Paste"
                           << "Ctrl+V"
                           << "Paste the clipboard's contents into the current selection" << true
                           << true;
    QTest::newRow("Undo") << "&Undo"
                          << "Ctrl+Z"
                          << "Undo the last change" << false << false;
    QTest::newRow("Redo") << "&Redo"
                          << "Ctrl+Shift+Z"
                          << "Redo the last change undone" << false << false;
    QTest::newRow("Select All") << "Select &All"
                                << "Ctrl+A"
                                << "Select the whole text" << false << true;
    QTest::newRow("Find") << "&Find..."
                          << "Ctrl+F"
                          << "Find text in the document" << false << true;
    QTest::newRow("Find Next") << "Find &Next"
                               << "F3"
                               << "Find the next match" << false << true;
    QTest::newRow("Find Previous") << "Find Pre&vious"
                                   << "Shift+F3"
                                   << "Find the previous match" << false << true;
    QTest::newRow("Replace") << "R&eplace..."
                             << "Ctrl+R"
                             << "Replace text in the document" << false << true;
    QTest::newRow("Go to Line") << "&Go to Line..."
                                << "Ctrl+G"
                                << "Move the cursor to a line" << false << true;
    QTest::newRow("About") << "&About" << QString() << "Show the application's About box" << false
                           << true;
    QTest::newRow("About Qt") << "About &Qt" << QString() << "Show the Qt library's About box"
                              << false << true;
}

void WindowTest::actions()
{
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    QFETCH(QString, statusTip);
    QFETCH(bool, hasPicture);
    QFETCH(bool, enabled);

    // Done before the window is built, so that text left by another test cannot influence the
    // state its actions start in.
    QApplication::clipboard()->clear();
    MainWindow window;
    QAction *action = findAction(window, text);
    QCOMPARE(action->parent(), &window);
    QCOMPARE(action->shortcut(), QKeySequence(shortcut));
    // shortcut() gives just the first key sequence; the count catches an additional one.
    QCOMPARE(action->shortcuts().size(), shortcut.isEmpty() ? 0 : 1);
    QCOMPARE(action->statusTip(), statusTip);
    QCOMPARE(action->isEnabled(), enabled);
    QCOMPARE(!action->icon().isNull(), hasPicture);
    // QIcon does not enlarge a picture to the size asked for, so a smaller source would show up
    // here as a smaller pixmap.
    if (hasPicture)
        QCOMPARE(action->icon().pixmap(32, 32).size(), QSize(32, 32));
}

// The bars are told apart by position, which follows the order in which they became children of
// the window: File has to be created before Edit. createPopupMenu() leaves its menu to the caller
// to delete, hence the unique_ptr.
void WindowTest::toolBars()
{
    MainWindow window;
    const QList<QToolBar *> bars = window.findChildren<QToolBar *>();
    QCOMPARE(bars.size(), 2);
    QCOMPARE(bars.at(0)->windowTitle(), QString("File"));
    QCOMPARE(actionTexts(bars.at(0)->actions()), (QStringList{"&New", "&Open...", "&Save"}));
    QCOMPARE(bars.at(1)->windowTitle(), QString("Edit"));
    QCOMPARE(actionTexts(bars.at(1)->actions()), (QStringList{"Cu&t", "&Copy", "&Paste"}));
    // The tool bar menu lists them under their titles.
    std::unique_ptr<QMenu> popup(window.createPopupMenu());
    QVERIFY(actionTexts(popup->actions()).contains("File"));
    QVERIFY(actionTexts(popup->actions()).contains("Edit"));
}

// Each picture at 32 x 32 and, for a device pixel ratio of 2, at 64 x 64; and the application's
// icon at the theme's sizes.
void WindowTest::pictures_data()
{
    QTest::addColumn<QString>("path");
    // Width and height alike, in the file's own pixels.
    QTest::addColumn<int>("size");
    for (const char *name : {"new", "open", "save", "cut", "copy", "paste"}) {
        QTest::newRow(name) << QStringLiteral(":/images/%1.png").arg(QLatin1String(name)) << 32;
        QTest::newRow(qPrintable(QString("%1@2x").arg(name)))
            << QStringLiteral(":/images/%1@2x.png").arg(QLatin1String(name)) << 64;
    }
    // The macro expands to a comma-separated list of sizes, which the braces make into something
    // to loop over.
    for (const int size : {FOLIVANT_ICON_SIZES})
        QTest::newRow(qPrintable(QString("application %1").arg(size)))
            << QStringLiteral(":/icons/%1.png").arg(size) << size;
}

// Checks a picture twice: first the file's bytes, chunk by chunk, then the image that Qt decodes
// from them.
void WindowTest::pictures()
{
    QFETCH(QString, path);
    QFETCH(int, size);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const PngSummary png = readPng(file.readAll());
    // Builds the expected IHDR data: width and height as big-endian 32-bit numbers, then the five
    // single bytes. For size 32 that is 00000020 00000020 08 06 00 00 00, meaning 8 bits a
    // channel, colour with alpha, and no interlacing. Both sides are compared as hex to make a
    // failure readable.
    QByteArray header(8, '\0');
    qToBigEndian<quint32>(quint32(size), header.data());
    qToBigEndian<quint32>(quint32(size), header.data() + 4);
    QCOMPARE(png.header.toHex(), (header + QByteArray::fromHex("0806000000")).toHex());
    // The encoder starts a new data chunk every 8 KB; the small pictures fit in one.
    if (size <= 64)
        QCOMPARE(png.chunks.count("IDAT"), 1);
    QCOMPARE(png.chunks.count("tEXt"), 1);
    // PNG stores gamma times 100000, so this is 0.55.
    QCOMPARE(png.gamma, quint32(55000));
    QCOMPARE(png.chunks.first(), QString("IHDR"));
    QCOMPARE(png.chunks.last(), QString("IEND"));

    const QImage image(path);
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(qAlpha(image.pixel(0, size - 1)), 0); // transparent background
    // Counts the pixels with an alpha from 1 to 254, which smooth edges produce and hard ones do
    // not.
    int partlyTransparent = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            partlyTransparent += qAlpha(image.pixel(x, y)) > 0 && qAlpha(image.pixel(x, y)) < 255;
    // The bar is lower for small pictures, which have fewer edge pixels: at size 16 more than 8
    // are needed, from size 20 up more than 10.
    QVERIFY2(partlyTransparent > qMin(10, size / 2), "edges are anti-aliased");

    // Registering the bundle again changes nothing.
    registerResourceBundle();
    QCOMPARE(QImage(path), image);
}

// At a scale factor of 2, which takes a process of its own, an action's picture is its @2x form.
void WindowTest::sharpPicturesAtScaleTwo()
{
    // The function plays two parts. Without the variable it is the parent, which starts this same
    // program for this one test and judges the outcome; with it, it is the child and goes on to
    // the real checks. The variable also keeps the child from starting a child of its own.
    if (qEnvironmentVariableIsEmpty("FOLIVANT_AT_SCALE_TWO")) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("FOLIVANT_AT_SCALE_TWO", "1");
        environment.insert("QT_SCALE_FACTOR", "2");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"sharpPicturesAtScaleTwo"});
        // Also false when the child could not be started or is still running after a minute.
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        // The exit code alone is not enough, since a skipped test ends with 0 too; the PASS line
        // shows that the checks ran. The child's merged output becomes the failure message.
        QVERIFY2(child.exitCode() == 0 &&
                     output.contains("PASS   : WindowTest::sharpPicturesAtScaleTwo()"),
                 output.constData());
        return;
    }
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Makes sure that the scale factor took effect; without it the sizes below would mean nothing.
    QCOMPARE(window.devicePixelRatioF(), 2.0);
    for (const char *name : {"new", "open", "save", "cut", "copy", "paste"}) {
        QAction *action = nullptr;
        // Matches on the first three letters of the text without its &: "paste" looks for "pas"
        // and finds "&Paste". "Save &As..." begins like "&Save", but has no picture, and the null
        // icon's cache key of 0 rules it out.
        for (QAction *candidate : window.findChildren<QAction *>()) {
            if (candidate->icon().cacheKey() && candidate->text().remove('&').toLower().startsWith(
                                                    QString::fromLatin1(name).left(3)))
                action = candidate;
        }
        QVERIFY(action);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        // The size asked for is in logical pixels; the ratio, or the window in Qt 5, tells the
        // icon to look for the sharper picture.
        const QPixmap pixmap = action->icon().pixmap(QSize(32, 32), window.devicePixelRatioF());
#else
        const QPixmap pixmap = action->icon().pixmap(window.windowHandle(), QSize(32, 32));
#endif
        QCOMPARE(pixmap.size(), QSize(64, 64));
        // Images in different formats do not compare equal, and a pixmap may hold its pixels in
        // another one than the file, so both are brought to the same format first.
        QCOMPARE(pixmap.toImage().convertToFormat(QImage::Format_ARGB32),
                 QImage(QStringLiteral(":/images/%1@2x.png").arg(QLatin1String(name)))
                     .convertToFormat(QImage::Format_ARGB32));
    }
}

void WindowTest::resourcePathsAreExact()
{
    QCOMPARE(QDir(":/images").entryList(),
             (QStringList{"copy.png", "copy@2x.png", "cut.png", "cut@2x.png", "new.png",
                          "new@2x.png", "open.png", "open@2x.png", "paste.png", "paste@2x.png",
                          "save.png", "save@2x.png"}));
    QStringList iconFiles;
    QList<QSize> iconSizes;
    // The sizes go into iconSizes in the macro's order, and that list is not sorted later, while
    // the window's sizes are sorted by width. The macro therefore has to list its sizes in
    // ascending order.
    for (const int size : {FOLIVANT_ICON_SIZES}) {
        iconFiles << QStringLiteral("%1.png").arg(size);
        iconSizes << QSize(size, size);
    }
    // Names sort as text, not as numbers: 128.png comes before 32.png.
    iconFiles.sort();
    QCOMPARE(QDir(":/icons").entryList(QDir::NoFilter, QDir::Name), iconFiles);
    MainWindow window;
    QList<QSize> shown = window.windowIcon().availableSizes();
    std::sort(shown.begin(), shown.end(),
              [](const QSize &a, const QSize &b) { return a.width() < b.width(); });
    QCOMPARE(shown, iconSizes);
    // Resource paths are case-sensitive and need their prefix.
    QVERIFY(!QFile::exists(":/images/New.png"));
    QVERIFY(!QFile::exists(":/new.png"));
}

// The program keeps one such object at namespace scope, which releases the bundle at exit.
void WindowTest::bundleReleaseUnregisters()
{
    QVERIFY(QFile::exists(":/images/new.png"));
    {
        // Its destructor, at the end of this block, is what unregisters the bundle.
        const ResourceBundleRelease release;
    }
    QVERIFY(!QFile::exists(":/images/new.png"));
    QVERIFY(!QFile::exists(":/icons/32.png"));
    // Puts the pictures back for the tests that run after this one in the same process.
    registerResourceBundle();
    QVERIFY(QFile::exists(":/images/new.png"));
}

void WindowTest::startsReadyAndUntitled()
{
    MainWindow window;
    QCOMPARE(window.statusBar()->currentMessage(), QString("Ready"));
    // windowTitle() returns the [*] placeholder as it was set; Qt replaces it when the title is
    // drawn, according to isWindowModified().
    QCOMPARE(window.windowTitle(), QString("untitled.txt[*] - Folivant"));
    QVERIFY(!window.isWindowModified());
    QVERIFY(!editorOf(window)->document()->isModified());
    QVERIFY(editorOf(window)->toPlainText().isEmpty());
}

void WindowTest::cutAndCopyFollowSelection()
{
    MainWindow window;
    QAction *cut = findAction(window, "Cu&t");
    QAction *copy = findAction(window, "&Copy");
    QTextEdit *editor = editorOf(window);
    editor->setPlainText("some words");
    editor->selectAll();
    QVERIFY(cut->isEnabled());
    QVERIFY(copy->isEnabled());

    // Copy comes first because it leaves the text and the selection in place for Cut. Cut then
    // removes both, which switches the two actions off, and its text on the clipboard is what
    // Paste brings back.
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QString("some words"));
    cut->trigger();
    QVERIFY(editor->toPlainText().isEmpty());
    QVERIFY(!cut->isEnabled());
    QVERIFY(!copy->isEnabled());

    findAction(window, "&Paste")->trigger();
    QCOMPARE(editor->toPlainText(), QString("some words"));
}

void WindowTest::typingShowsMarker()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClicks(editorOf(window), "hello");
    QVERIFY(window.isWindowModified());
    QCOMPARE(window.windowTitle(), QString("untitled.txt[*] - Folivant"));
    // Characters typed in a row merge into one undo step, so a single undo takes back all of
    // "hello" and returns the document to its unmodified state.
    editorOf(window)->document()->undo();
    QVERIFY(!window.isWindowModified());
}

void WindowTest::exitShortcutClosesCleanWindow()
{
    // Given no steps: it is here to record any box that appears, such as a question about saving,
    // and the test expects none.
    ModalScript none;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!window.isVisible());
    QCOMPARE(none.seen.size(), 0);
}

void WindowTest::aboutBox()
{
    MainWindow window;
    ModalScript script;
    // The answer is set up before the action is triggered, as the checks right after trigger()
    // expect the box to have come and gone.
    script.press(QMessageBox::Ok);
    findAction(window, "&About")->trigger();
    QVERIFY(script.finished());
    QCOMPARE(script.seen.first().title, QString("About Folivant"));
    QVERIFY(script.seen.first().text.startsWith("The <b>Folivant</b> example demonstrates"));
}

void WindowTest::pastesPlainTextOnly_data()
{
    QTest::addColumn<QString>("html"); // none: not offered
    QTest::addColumn<QString>("text"); // none: not offered
    QTest::addColumn<QString>("inserted");

    // Bold words and an inline image, the two things that must not survive the paste. The image
    // stands between "words" and " here", so an object character left behind would break the
    // expected text.
    const QString page = "<p>Some <b>bold</b> words<img src=\"data:image/png;base64,"
                         "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8Dw"
                         "HwAFgwJ/lWk3YAAAAABJRU5ErkJggg==\"> here</p>";
    QTest::newRow("rich text with its plain form") << page << "Some bold words here"
                                                   << "Some bold words here";
    // With no plain form on offer, the words have to be taken out of the HTML.
    QTest::newRow("HTML alone") << page << ""
                                << "Some bold words here";
    QTest::newRow("plain text with CR LF") << ""
                                           << "one\r\ntwo"
                                           << "one\ntwo";
}

// A fragment copied from a browser brings its words, never formatting or object characters.
void WindowTest::pastesPlainTextOnly()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QFETCH(QString, inserted);
    MainWindow window;
    // Has no parent and is not deleted here: the clipboard takes ownership in setMimeData().
    auto *mime = new QMimeData;
    // An empty column leaves the format out altogether, which is not the same as offering it with
    // empty content.
    if (!html.isEmpty())
        mime->setHtml(html);
    if (!text.isEmpty())
        mime->setText(text);
    QApplication::clipboard()->setMimeData(mime);
    findAction(window, "&Paste")->trigger();

    QTextDocument *document = editorOf(window)->document();
    // The raw text keeps special characters that toPlainText() would turn into ordinary ones, such
    // as a line separator into a line feed. Only a true paragraph break becomes \n here, so
    // "one\r\ntwo" has to arrive as two paragraphs.
    QCOMPARE(document->toRawText().replace(QChar::ParagraphSeparator, '\n'), inserted);
    // A fragment is a run of text in one character format, so a bold word or an image would come
    // up as a fragment of its own.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            QVERIFY(!fragment.fragment().charFormat().isImageFormat());
            QCOMPARE(fragment.fragment().charFormat().fontWeight(), int(QFont::Normal));
        }
    }
    QApplication::clipboard()->clear();
}

void WindowTest::metaCast()
{
    MainWindow window;
    QCOMPARE(window.qt_metacast("MainWindow"), static_cast<void *>(&window));
    QCOMPARE(window.qt_metacast(nullptr), nullptr);
    QVERIFY(window.qt_metacast("QMainWindow"));
    QCOMPARE(QString(window.metaObject()->className()), QString("MainWindow"));
    // The count includes inherited methods, so the difference is what MainWindow adds: its
    // signals, slots and invokable methods. Adding or removing one changes the 6.
    QCOMPARE(window.metaObject()->methodCount() - QMainWindow::staticMetaObject.methodCount(), 6);
}

FOLIVANT_TEST_MAIN(WindowTest)
void WindowTest::cutStatusMessageIsWholeInItsToolTip_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("width");
    // Whether the message is too long for the bar at that width; the same failure text is cut at
    // 400 and fits at 1400.
    QTest::addColumn<bool>("cut");
    const QString journalFailure =
        "Unsaved changes are not being kept for recovery: Input/output error";
    QTest::newRow("journal failure, default width") << journalFailure << 400 << true;
    QTest::newRow("journal failure, wide window") << journalFailure << 1400 << false;
    QTest::newRow("short message") << "File saved" << 400 << false;
}

void WindowTest::cutStatusMessageIsWholeInItsToolTip()
{
    QFETCH(QString, message);
    QFETCH(int, width);
    QFETCH(bool, cut);
    MainWindow window;
    window.resize(width, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStatusBar *bar = window.statusBar();
    bar->showMessage(message);
    // A message that fits gets no tip, so for the rows that are not cut the expected text is empty
    // throughout.
    const QString whole = cut ? message : QString();
    QCOMPARE(bar->toolTip(), whole);
    QCOMPARE(bar->accessibleDescription(), whole);

    // Once the window is wide enough, nothing is cut and the tip goes; narrowed, it is back.
    window.resize(1600, 400);
    // Waits, as the new size may reach the status bar only with later events; after showMessage()
    // above, the tip is expected at once.
    QTRY_COMPARE(bar->toolTip(), QString());
    QCOMPARE(bar->accessibleDescription(), QString());
    window.resize(width, 400);
    QTRY_COMPARE(bar->toolTip(), whole);
    QCOMPARE(bar->accessibleDescription(), whole);
    // With the message gone its tip must go too, at once and without a resize.
    bar->clearMessage();
    QCOMPARE(bar->toolTip(), QString());
}

#include "tst_window.moc"
