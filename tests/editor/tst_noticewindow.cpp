// SPDX-License-Identifier: MIT
// The notice above the text that says the encoding was guessed: when it shows and what it
// offers, the reopen that each offer makes, how it goes, and how a keyboard and a screen reader
// reach it. The document's side is in tst_encodingnotice.
#include "documentcontroller.h"
#include "editortest.h"
#include "encodingdetection.h"
#include "encodingdialog.h"
#include "encodingsamples.h"
#include "noticearea.h"

#include <QAccessible>
#include <QLabel>
#include <QToolButton>

namespace {

using Outcome = DocumentController::Outcome;

QString greekText()
{
    return sample("el") + "\n" + sample("el") + "\n";
}

// The Greek text in Windows-1253, which the detectors do not agree on: it is guessed, and the
// other Greek encoding is offered first, Windows-1252 after it.
QByteArray greekBytes()
{
    return encoded(greekText(), "WINDOWS-1253");
}

QByteArray mostlyUtf8Bytes()
{
    const QByteArray french = sample("fr").toUtf8() + "\n";
    return french + "caf\xe9\n" + french;
}

NoticeArea *noticeOf(MainWindow &window)
{
    return window.findChild<NoticeArea *>("noticeArea");
}

// The buttons of the notice shown, in their order; those of a notice gone may linger hidden
// until the event loop deletes them.
QList<QPushButton *> offersOf(MainWindow &window)
{
    QList<QPushButton *> shown;
    for (QPushButton *button : noticeOf(window)->findChildren<QPushButton *>()) {
        if (!button->isHidden())
            shown << button;
    }
    return shown;
}

QStringList offerTextsOf(MainWindow &window)
{
    QStringList texts;
    for (const QPushButton *button : offersOf(window))
        texts << button->text();
    return texts;
}

QString labelText(MainWindow &window, const char *name)
{
    const auto *label = noticeOf(window)->findChild<QLabel *>(name);
    return label && !label->isHidden() ? label->text() : QString();
}

QString encodingOf(MainWindow &window)
{
    return window.documentController()->document()->encoding().displayName();
}

// The file opened as a dropped one is, with nothing asked.
bool openInWindow(MainWindow &window, const QString &path)
{
    ModalScript script;
    return window.documentController()->open(path) == Outcome::Done && script.unexpected == 0 &&
           !window.isWindowModified();
}

// The window shown and active, the Greek file open in it, guessed, the notice up; false when
// any of that did not come.
bool showGreekGuess(MainWindow &window, const QString &path)
{
    writeBytes(path, greekBytes());
    window.show();
    if (!QTest::qWaitForWindowActive(&window) || !openInWindow(window, path))
        return false;
    const QStringList offers = offerTextsOf(window);
    return noticeOf(window)->isVisible() && offers.contains("ISO-8859-7") &&
           offers.contains("Windows-1252");
}

// The name a screen reader gives the control with the focus.
QString nameOfFocus()
{
    QAccessibleInterface *focused =
        QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    return focused ? focused->text(QAccessible::Name) : QString();
}

} // namespace

class NoticeWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void noticeFollowsTheGuess_data();
    void noticeFollowsTheGuess();
    void offerReopensInItsEncoding_data();
    void offerReopensInItsEncoding();
    void otherEncodingOpensTheDialog();
    void noticeGoes_data();
    void noticeGoes();
    void keyboardAndScreenReaderReachIt();
    void unwritableEscapesAreReadAsAscii();
};

void NoticeWindowTest::noticeFollowsTheGuess_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("used");    // as the status bar names it
    QTest::addColumn<QString>("offered"); // one of the offers; empty: no notice

    QTest::newRow("Greek, Windows-1253, guessed") << greekBytes() << "Windows-1253"
                                                  << "Windows-1252";
    QTest::newRow("Greek, ISO-8859-7, read surely: no notice")
        << encoded(greekText(), "ISO-8859-7") << "ISO-8859-7"
        << "";
    QTest::newRow("mostly UTF-8, a byte kept") << mostlyUtf8Bytes() << "UTF-8"
                                               << "Windows-1252";
    QTest::newRow("French, UTF-8") << sample("fr").toUtf8() << "UTF-8"
                                   << "";
    QTest::newRow("UTF-16 LE with a mark")
        << "\xff\xfe" + encoded(sample("de"), "UTF-16LE") << "UTF-16 LE BOM"
        << "";
}

// A guessed file shows the notice above the text, the edit area still the window's centre,
// naming the encoding and offering others with the line that reads differently; a file read
// surely shows none, even right after a guessed one.
void NoticeWindowTest::noticeFollowsTheGuess()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, used);
    QFETCH(QString, offered);
    QTemporaryDir dir;
    MainWindow window;
    QVERIFY(showGreekGuess(window, dir.filePath("before.txt")));
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);
    QVERIFY(openInWindow(window, path));
    QCOMPARE(encodingOf(window), used);
    NoticeArea *notice = noticeOf(window);
    QCOMPARE(window.centralWidget(), editorOf(window));
    QCOMPARE(window.dockWidgetArea(notice), Qt::TopDockWidgetArea);
    if (offered.isEmpty()) {
        QVERIFY(!notice->isVisible());
        QCOMPARE(notice->shownNotice(), 0);
        return;
    }
    QVERIFY(notice->isVisible());
    const QString message = labelText(window, "noticeMessage");
    QVERIFY2(message.contains("guessed") && message.contains(used), qPrintable(message));
    // Bytes kept are said where they stay said, not only in the status bar for a while.
    QCOMPARE(message.contains("are kept as they are"), bytes == mostlyUtf8Bytes());
    const QStringList offers = offerTextsOf(window);
    QVERIFY2(offers.contains(offered) && !offers.contains(used), qPrintable(offers.join(", ")));
    QCOMPARE(offers.last(), QString("Other Encoding..."));
    // The first offer's line that reads differently, shown before any button is looked at.
    const QString detail = labelText(window, "noticeDetail");
    QVERIFY2(detail.startsWith("Line ") && detail.contains(offers.first() + ": "),
             qPrintable(detail));
}

void NoticeWindowTest::offerReopensInItsEncoding_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("offer");       // as its button and the status bar name it
    QTest::addColumn<QByteArray>("encoding"); // the converter's name
    QTest::newRow("click") << "click"
                           << "Windows-1252" << QByteArray("windows-1252");
    QTest::newRow("Alt+1 from the text") << "key"
                                         << "ISO-8859-7" << QByteArray("ISO-8859-7");
    QTest::newRow("F6, Tab, then Space") << "focus"
                                         << "Windows-1252" << QByteArray("windows-1252");
}

// Each offer is one click or one key away; it reads the file again in its encoding, the notice
// goes, and the bytes come back exactly when saved.
void NoticeWindowTest::offerReopensInItsEncoding()
{
    QFETCH(QString, how);
    QFETCH(QString, offer);
    QFETCH(QByteArray, encoding);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    MainWindow window;
    QVERIFY(showGreekGuess(window, path));
    const QList<QPushButton *> offers = offersOf(window);
    QPushButton *chosen = nullptr;
    for (QPushButton *button : offers) {
        if (button->text() == offer)
            chosen = button;
    }
    QVERIFY(chosen);
    if (how == "click") {
        chosen->click();
    } else if (how == "key") {
        QVERIFY(chosen == offers.first());
        editorOf(window)->setFocus();
        QTest::keyClick(editorOf(window), Qt::Key_1, Qt::AltModifier);
    } else {
        QTest::keyClick(editorOf(window), Qt::Key_F6);
        QTRY_VERIFY(offers.first()->hasFocus());
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(chosen != offers.first());
        for (int step = 0; step < offers.size() && focus != chosen; ++step) {
            QTest::keyClick(focus, Qt::Key_Tab);
            focus = QApplication::focusWidget();
        }
        QCOMPARE(focus, chosen);
        QTest::keyClick(focus, Qt::Key_Space);
    }
    QTRY_COMPARE(encodingOf(window), offer);
    QTRY_VERIFY(!noticeOf(window)->isVisible());
    const QString reread = decodeWith(greekBytes(), encoding).decoded.text;
    QVERIFY(reread != greekText());
    QCOMPARE(editorOf(window)->toPlainText(), reread);
    QVERIFY(!window.isWindowModified());
    ModalScript script;
    QCOMPARE(window.documentController()->save(), Outcome::Done);
    QCOMPARE(script.unexpected, 0);
    QCOMPARE(readBytes(path), greekBytes());
}

// The last button is Reopen with Encoding, its dialog offering every encoding; cancelled, it
// leaves the notice as it was.
void NoticeWindowTest::otherEncodingOpensTheDialog()
{
    QTemporaryDir dir;
    MainWindow window;
    QVERIFY(showGreekGuess(window, dir.filePath("a.txt")));
    ModalScript script;
    script.act([](QWidget *modal) {
        auto *dialog = qobject_cast<EncodingDialog *>(modal);
        if (!dialog)
            return false;
        dialog->reject();
        return true;
    });
    offersOf(window).last()->click();
    QTRY_VERIFY(script.finished());
    QCOMPARE(script.unexpected, 0);
    QCOMPARE(script.seen.size(), 1);
    QCOMPARE(encodingOf(window), QString("Windows-1253"));
    QVERIFY(noticeOf(window)->isVisible());
}

void NoticeWindowTest::noticeGoes_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("typing") << "type";
    QTest::newRow("the close button") << "close";
    QTest::newRow("Escape in the notice") << "escapeNotice";
    QTest::newRow("Escape in the text") << "escapeText";
    QTest::newRow("File > New") << "new";
}

// The notice goes when the user types, closes it or starts anew, and the text has the focus.
void NoticeWindowTest::noticeGoes()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    MainWindow window;
    QVERIFY(showGreekGuess(window, dir.filePath("a.txt")));
    QTextEdit *editor = editorOf(window);
    editor->setFocus();
    if (how == "type") {
        QTest::keyClicks(editor, "x");
    } else if (how == "close") {
        auto *close = noticeOf(window)->findChild<QToolButton *>("noticeClose");
        QVERIFY(close && close->isVisible());
        close->click();
    } else if (how == "escapeNotice") {
        QTest::keyClick(editor, Qt::Key_F6);
        QTRY_VERIFY(noticeOf(window)->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else if (how == "escapeText") {
        QTest::keyClick(editor, Qt::Key_Escape);
    } else {
        findAction(window, "&New")->trigger();
    }
    QTRY_VERIFY(!noticeOf(window)->isVisible());
    QCOMPARE(noticeOf(window)->shownNotice(), 0);
    QTRY_VERIFY(editor->hasFocus());
    QCOMPARE(editor->toPlainText().startsWith("x"), how == "type");
}

// F6 leads from the text into the notice, Tab goes through its buttons in the order they read,
// each named for what it does and described by what it shows; Escape gives the text back.
void NoticeWindowTest::keyboardAndScreenReaderReachIt()
{
    QTemporaryDir dir;
    MainWindow window;
    QVERIFY(showGreekGuess(window, dir.filePath("a.txt")));
    QCOMPARE(QAccessible::queryAccessibleInterface(noticeOf(window))->text(QAccessible::Name),
             QString("Notice"));
    QStringList expected;
    for (const QPushButton *offer : offersOf(window)) {
        QVERIFY2(!offer->accessibleDescription().isEmpty(), qPrintable(offer->text()));
        expected << (offer->text() == "Other Encoding..."
                         ? QString("Reopen in an encoding chosen from the list")
                         : "Reopen in " + offer->text());
    }
    expected << "Close the notice";
    // The key of the first offer is told where its line is.
    const QString tip = offersOf(window).first()->toolTip();
    QVERIFY2(tip.startsWith("Line ") && tip.endsWith(" (Alt+1)"), qPrintable(tip));
    editorOf(window)->setFocus();
    QTest::keyClick(editorOf(window), Qt::Key_F6);
    QTRY_VERIFY(offersOf(window).first()->hasFocus());
    QStringList visited{nameOfFocus()};
    for (int step = 1; step < expected.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << nameOfFocus();
    }
    QCOMPARE(visited, expected);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(editorOf(window)->hasFocus());
    QVERIFY(!noticeOf(window)->isVisible());
}

FOLIVANT_TEST_MAIN(NoticeWindowTest)
// A file whose escapes switch to JIS X 0201 Roman (ESC ( J), which no converter writes back as
// they are, is read as the ASCII it is; the notice says so and offers only the other encodings.
void NoticeWindowTest::unwritableEscapesAreReadAsAscii()
{
    QByteArray bytes = encoded(sample("ja") + "\n", "ISO-2022-JP");
    QVERIFY(bytes.contains("\x1b(B"));
    bytes.replace("\x1b(B", "\x1b(J");
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(openInWindow(window, path));
    QCOMPARE(encodingOf(window), QString("US-ASCII"));
    NoticeArea *notice = noticeOf(window);
    QVERIFY(notice->isVisible());
    const QString message = labelText(window, "noticeMessage");
    QVERIFY2(message.contains("guessed") && message.contains("US-ASCII"), qPrintable(message));
    QCOMPARE(offerTextsOf(window), QStringList{"Other Encoding..."});
}

#include "tst_noticewindow.moc"
