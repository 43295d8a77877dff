// SPDX-License-Identifier: MIT
// The window's file questions as message boxes: the words and buttons of each one, which button
// Return and Escape give and the answer each button means, and File > Reload, there only while
// the document has a file to read again. What the document asks, and when, is in tst_diskchange,
// tst_encodingcommands and tst_document.
#include "diskquestions.h"
#include "documentcontroller.h"
#include "editortest.h"
#include "windowquestions.h"

namespace {

using Outcome = DocumentController::Outcome;
using Unsaved = DocumentQuestions::UnsavedChanges;

// The two texts differ in content and in length, so the change on disk can be told by the file's
// size even where both writes fall within the resolution of its modification time.
const QByteArray mine = "mine\n";
const QByteArray theirs = "theirs, and longer\n";

// Gives the expected words for the three overwrite rows, with the path between single quotes
// exactly as it was handed in. It has to follow the wording of askToOverwrite, since the texts are
// compared whole.
QString overwriteQuestion(const QString &path)
{
    return "The file '" + path +
           "' was changed on disk by another program. Overwrite it with your text?";
}

} // namespace

class WindowQuestionsTest : public QObject
{
    Q_OBJECT

private slots:
    void windowWordsTheQuestions_data();
    void windowWordsTheQuestions();
    void windowAsksAboutUnsavedChanges_data();
    void windowAsksAboutUnsavedChanges();
    void reloadActionFollowsTheDocument();
};

// The window's boxes for the document's questions: their text, their buttons, which one Return and
// Escape give, and the answer each button means.
void WindowQuestionsTest::windowWordsTheQuestions_data()
{
    // The key that windowWordsTheQuestions turns into a call. A word that is neither "overwrite"
    // nor starts with "reload" ends in the UTF-8 question.
    QTest::addColumn<QString>("question"); // overwrite, reload, reload unsaved, utf8
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("buttons");

    const QString path = "/home/user/a.txt";
    // The marks in brackets are part of the strings that BoxSeen collects: here Return and Escape
    // both fall on Cancel, the answer that leaves the file alone. The whole list is compared, so
    // another order or one more button fails the test.
    const QStringList overwrite{"Cancel (default) (Escape)", "Overwrite"};
    QTest::newRow("overwrite, Overwrite")
        << "overwrite"
        << "Overwrite" << true << overwriteQuestion(path) << overwrite;
    QTest::newRow("overwrite, Cancel") << "overwrite"
                                       << "Cancel" << false << overwriteQuestion(path) << overwrite;
    // "Escape" is not the label of a button in the list; it stands for the key, and has to mean
    // the same false as Cancel.
    QTest::newRow("overwrite, Escape") << "overwrite"
                                       << "Escape" << false << overwriteQuestion(path) << overwrite;

    const QString reload =
        "The file '" + path + "' was changed on disk by another program. Reload it?";
    const QString reloadUnsaved = "The file '" + path +
                                  "' was changed on disk by another program. Reload it and "
                                  "discard your unsaved changes?";
    const QStringList reloadButtons{"Keep (default) (Escape)", "Reload"};
    QTest::newRow("reload, Reload") << "reload"
                                    << "Reload" << true << reload << reloadButtons;
    QTest::newRow("reload, Keep") << "reload"
                                  << "Keep" << false << reload << reloadButtons;
    QTest::newRow("reload, Escape") << "reload"
                                    << "Escape" << false << reload << reloadButtons;
    QTest::newRow("reload with unsaved text, Reload")
        << "reload unsaved"
        << "Reload" << true << reloadUnsaved << reloadButtons;
    QTest::newRow("reload with unsaved text, Keep")
        << "reload unsaved"
        << "Keep" << false << reloadUnsaved << reloadButtons;

    // The bytes ce bb are the UTF-8 form of one letter, U+03BB, which Windows-1251 lacks. The test
    // passes the same letter and the line number 2, so both must turn up in the text.
    const QString utf8 = QString::fromUtf8("The encoding Windows-1251 cannot hold '\xce\xbb' (line "
                                           "2). Save the file as UTF-8 instead?");
    const QStringList utf8Buttons{"Cancel (default) (Escape)", "Save as UTF-8"};
    QTest::newRow("character the encoding cannot hold, Save as UTF-8")
        << "utf8"
        << "Save as UTF-8" << true << utf8 << utf8Buttons;
    QTest::newRow("character the encoding cannot hold, Cancel")
        << "utf8"
        << "Cancel" << false << utf8 << utf8Buttons;
    QTest::newRow("character the encoding cannot hold, Escape")
        << "utf8"
        << "Escape" << false << utf8 << utf8Buttons;
}

void WindowQuestionsTest::windowWordsTheQuestions()
{
    QFETCH(QString, question);
    QFETCH(QString, button);
    QFETCH(bool, yes);
    QFETCH(QString, text);
    QFETCH(QStringList, buttons);
    const QString path = "/home/user/a.txt";
    QWidget parent;
    BoxSeen seen;
    // This has to come before the question: the functions below return the answer itself, so they
    // come back only after the box is closed.
    answerNextBox(seen, button);
    bool answer = false;
    // "reload" and "reload unsaved" share a function and differ in its last argument: false for
    // the first, true for the second, which adds the words about discarding changes.
    if (question == "overwrite")
        answer = askToOverwrite(&parent, path);
    else if (question.startsWith("reload"))
        answer = askToReload(&parent, path, question == "reload unsaved");
    else
        answer = askToSaveAsUtf8(&parent, "Windows-1251", QString::fromUtf8("\xce\xbb"), 2);
    // Comes first because answer starts as false: without this check, a question that showed no
    // box would look like a Cancel.
    QVERIFY(seen.answered);
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.buttons, buttons);
    QCOMPARE(answer, yes);
}

void WindowQuestionsTest::windowAsksAboutUnsavedChanges_data()
{
    QTest::addColumn<QString>("button");
    // Kept as an int, which QTest can store in a column and print without the enum being
    // registered as a type.
    QTest::addColumn<int>("answer"); // DocumentQuestions::UnsavedChanges
    QTest::newRow("Save") << "Save" << int(Unsaved::Save);
    QTest::newRow("Discard") << "Discard" << int(Unsaved::Discard);
    QTest::newRow("Cancel") << "Cancel" << int(Unsaved::Cancel);
    // Closing the box with Escape has to count as Cancel, so that neither saving nor discarding
    // happens by a stray key.
    QTest::newRow("Escape") << "Escape" << int(Unsaved::Cancel);
}

void WindowQuestionsTest::windowAsksAboutUnsavedChanges()
{
    QFETCH(QString, button);
    QFETCH(int, answer);
    QWidget parent;
    WindowQuestions questions(&parent);
    BoxSeen seen;
    // Set up before the question, which returns only with its answer. The rows compare the text
    // and the answer given; the list of buttons is not compared here.
    answerNextBox(seen, button);
    const Unsaved given = questions.askAboutUnsavedChanges();
    QVERIFY(seen.answered);
    QCOMPARE(seen.text,
             QString("The document has been modified.\nDo you want to save your changes?"));
    QCOMPARE(int(given), answer);
}

// File > Reload is F5, and there only while the document has a file to read again.
void WindowQuestionsTest::reloadActionFollowsTheDocument()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, mine);
    MainWindow window;
    QAction *reload = findAction(window, "&Reload");
    QCOMPARE(reload->shortcut(), QKeySequence("F5"));
    // A new window's document has no file yet, so there is nothing to read again.
    QVERIFY(!reload->isEnabled());
    DocumentController *controller = window.documentController();
    QVERIFY(controller->read(path));
    QVERIFY(reload->isEnabled());
    // The file changes behind the controller while the document has no unsaved text. Nothing here
    // is set to answer a box, so the reload has to go through without a question.
    writeBytes(path, theirs);
    reload->trigger();
    QCOMPARE(controller->textDocument()->toPlainText(), QString::fromUtf8(theirs));
    QCOMPARE(editorOf(window)->toPlainText(), QString::fromUtf8(theirs));
    // A new document drops the file it was read from, and the action has to follow at once,
    // without another event in between.
    QCOMPARE(controller->newFile(), Outcome::Done);
    QVERIFY(!reload->isEnabled());
}

FOLIVANT_TEST_MAIN(WindowQuestionsTest)
#include "tst_windowquestions.moc"
