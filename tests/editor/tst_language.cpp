// SPDX-License-Identifier: MIT
// The window in the language that LANGUAGE names, as the program loads it at start: run once in
// English, once in German and once in French, each in a process of its own.
#include "desktopentrytexts.h"
#include "diskquestions.h"
#include "document.h"
#include "documentcontroller.h"
#include "documentfiles.h"
#include "editortest.h"
#include "encodingsamples.h"
#include "filemetadata.h"
#include "noticearea.h"
#include "recovery.h"
#include "uilanguage.h"
#include "windowquestions.h"

#include <QDeadlineTimer>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTextDocument>
#include <sys/stat.h>

namespace {

// The language this process was started in, as the translations are looked up.
QString language()
{
    const QStringList languages = QLocale().uiLanguages();
    return languages.isEmpty() ? QString() : languages.first().left(2);
}

// The letter after the one '&' of `text`, lower case, or a null character when the text has no
// single mnemonic that is a letter or digit.
QChar mnemonicOf(const QString &text)
{
    const auto at = text.indexOf(QLatin1Char('&'));
    if (at < 0 || at + 1 >= text.size() || !text[at + 1].isLetterOrNumber() ||
        text.indexOf(QLatin1Char('&'), at + 1) >= 0)
        return QChar();
    return text[at + 1].toLower();
}

// The key that types `letter`, an ASCII letter or digit.
Qt::Key keyOf(QChar letter)
{
    return static_cast<Qt::Key>(letter.toUpper().unicode());
}

// What answering a question by its mnemonic met: the texts of its buttons, what was wrong with
// their mnemonics, and whether the key pressed without Alt already took the button.
struct MnemonicAnswer
{
    QStringList buttons;
    QStringList problems;
    bool bareLetterTook = false;
};

// From the event loop, once the next message box is up and active: checks that each of its
// buttons has a mnemonic of its own, then presses the mnemonic of the one button that is neither
// the default nor the Escape answer, first without Alt when `bareFirst`, then with Alt. A box that
// the key does not close, or one that is not active within 20 s, is rejected, with the problem
// noted, so that the test goes on.
void answerByMnemonic(MnemonicAnswer &answer, bool bareFirst,
                      QDeadlineTimer waitForBox = QDeadlineTimer(20000))
{
    QTimer::singleShot(0, [&answer, bareFirst, waitForBox] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !box->isActiveWindow()) {
            if (!waitForBox.hasExpired()) {
                answerByMnemonic(answer, bareFirst, waitForBox);
                return;
            }
            answer.problems << "no active message box came up";
            if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                modal->reject();
            return;
        }
        QMap<QChar, QString> taken;
        QAbstractButton *chosen = nullptr;
        for (QAbstractButton *button : box->buttons()) {
            const QString text = button->text();
            answer.buttons << text;
            const QChar key = mnemonicOf(text);
            if (key.isNull())
                answer.problems << "no single mnemonic in " + text;
            else if (taken.contains(key))
                answer.problems << text + " and " + taken.value(key) + " share a mnemonic";
            taken.insert(key, text);
            if (button != box->defaultButton() && button != box->escapeButton())
                chosen = button;
        }
        const QChar key = chosen ? mnemonicOf(chosen->text()) : QChar();
        if (key.isNull() || key.unicode() > 0x7f) {
            answer.problems << "no ASCII mnemonic to press";
            box->reject();
            return;
        }
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : box;
        if (bareFirst) {
            QTest::keyClick(focus, keyOf(key));
            // A button that takes its key is down at once, and clicked a moment later.
            answer.bareLetterTook = chosen->isDown() || !box->isVisible();
        }
        QTest::keyClick(focus, keyOf(key), Qt::AltModifier);
        if (!QTest::qWaitFor([box] { return !box->isVisible(); }, 5000)) {
            answer.problems << "Alt+" + QString(key) + " did not answer";
            box->reject();
        }
    });
}

} // namespace

class LanguageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowSpeaksTheLanguage();
    void toolkitSpeaksTheLanguage();
    void shortcutsStayTheSame();
    void menuEntriesHaveUniqueMnemonics();
    void questionsAnswerToTheirMnemonics_data();
    void questionsAnswerToTheirMnemonics();
    void keysThroughTheWindow_data();
    void keysThroughTheWindow();
    void helpSpeaksTheLanguage();
    void desktopEntrySpeaksTheLanguage();
    void fileProblemsSpeakTheLanguage();
    void encodingNoticeSpeaksTheLanguage();

private:
    std::unique_ptr<UiLanguage> uiLanguage;
};

void LanguageTest::initTestCase()
{
    QVERIFY2(QStringList({"en", "de", "fr"}).contains(language()),
             qPrintable("LANGUAGE names no language of this test: " + language()));
    uiLanguage = std::make_unique<UiLanguage>();
}

void LanguageTest::windowSpeaksTheLanguage()
{
    // What a user of each language reads first: the menus, the commands, the status bar.
    const QMap<QString, QStringList> expected{
        {"en", {"&File", "&Edit", "&Help", "&Save", "&Open...", "Ready"}},
        {"de", {"&Datei", "&Bearbeiten", "&Hilfe", "&Speichern", "Ö&ffnen...", "Bereit"}},
        {"fr", {"&Fichier", "É&dition", "&Aide", "&Enregistrer", "&Ouvrir...", "Prêt"}},
    };
    const QStringList texts = expected.value(language());
    MainWindow window;
    QStringList menus;
    for (QAction *menu : window.menuBar()->actions())
        menus << menu->text();
    QCOMPARE(menus.mid(0, 1) + menus.mid(menus.size() - 1), (QStringList{texts[0], texts[2]}));
    QVERIFY(menus.contains(texts[1]));
    findAction(window, texts[3]);
    findAction(window, texts[4]);
    QCOMPARE(window.statusBar()->currentMessage(), texts[5]);
}

void LanguageTest::toolkitSpeaksTheLanguage()
{
    const QMap<QString, QString> save{{"en", "Save"}, {"de", "Speichern"}, {"fr", "Enregistrer"}};
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Folivant"), QStringLiteral("?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Save)->text().remove(QLatin1Char('&')),
             save.value(language()));
}

void LanguageTest::shortcutsStayTheSame()
{
    MainWindow window;
    const QList<QAction *> actions = window.findChildren<QAction *>();
    for (const char *keys :
         {"Ctrl+N", "Ctrl+O", "Ctrl+S", "F5", "Ctrl+Q", "Ctrl+X", "Ctrl+C", "Ctrl+V", "Ctrl+Z",
          "Ctrl+Shift+Z", "Ctrl+A", "Ctrl+F", "F3", "Shift+F3", "Ctrl+R", "Ctrl+G"}) {
        const QKeySequence sequence(QString::fromLatin1(keys), QKeySequence::PortableText);
        QVERIFY2(std::any_of(actions.cbegin(), actions.cend(),
                             [&](const QAction *action) { return action->shortcut() == sequence; }),
                 keys);
    }
}

void LanguageTest::menuEntriesHaveUniqueMnemonics()
{
    MainWindow window;
    for (QAction *menuAction : window.menuBar()->actions()) {
        QMenu *menu = menuAction->menu();
        if (menuAction->isSeparator())
            continue;
        QVERIFY(menu);
        QMap<QChar, QString> taken;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            const QString text = action->text();
            const auto at = text.indexOf(QLatin1Char('&'));
            QVERIFY2(at >= 0 && at + 1 < text.size() && text[at + 1].isLetterOrNumber() &&
                         text.indexOf(QLatin1Char('&'), at + 1) < 0,
                     qPrintable(menu->title() + ": no single mnemonic in " + text));
            const QChar key = text[at + 1].toLower();
            QVERIFY2(!taken.contains(key), qPrintable(menu->title() + ": " + text + " and " +
                                                      taken.value(key) + " share a mnemonic"));
            taken.insert(key, text);
        }
    }
}

// Every question the editor asks has a mnemonic on each button, none shared, and the answer that
// is neither the default nor Escape's is given by Alt and its letter. A question that comes up by
// itself (another program's change, recovery) takes no bare letter: the user may be typing.
void LanguageTest::questionsAnswerToTheirMnemonics_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("comesUnasked");
    QTest::addColumn<int>("expected"); // what the question returns for the answer pressed
    QTest::newRow("unsaved changes: Discard")
        << "unsaved" << false << int(DocumentQuestions::UnsavedChanges::Discard);
    QTest::newRow("overwrite another program's change") << "overwrite" << false << 1;
    QTest::newRow("character the encoding cannot hold: Save as UTF-8") << "utf8" << false << 1;
    QTest::newRow("already open in another window: Open Anyway") << "open anyway" << false << 1;
    QTest::newRow("another program's change: Reload") << "reload" << true << 1;
    QTest::newRow("another program's change, unsaved text: Reload")
        << "reload unsaved" << true << 1;
    QTest::newRow("recovery: Discard") << "recover" << true << int(Recovery::Answer::Discard);
}

void LanguageTest::questionsAnswerToTheirMnemonics()
{
    QFETCH(QString, question);
    QFETCH(bool, comesUnasked);
    QFETCH(int, expected);
    QWidget parent;
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    MnemonicAnswer answer;
    answerByMnemonic(answer, comesUnasked);
    const QString path = QStringLiteral("/home/user/a.txt");
    int given = -1;
    if (question == "unsaved") {
        WindowQuestions questions(&parent);
        given = int(questions.askAboutUnsavedChanges());
    } else if (question == "overwrite") {
        given = askToOverwrite(&parent, path);
    } else if (question == "utf8") {
        given = askToSaveAsUtf8(&parent, "Windows-1251", QString::fromUtf8("\xce\xbb"), 2);
    } else if (question == "open anyway") {
        given = Recovery::askToOpenAnyway(&parent, path, 4242);
    } else if (question.startsWith("reload")) {
        given = askToReload(&parent, path, question == "reload unsaved");
    } else {
        Recovery::Found found;
        found.contents.base.untitled = false;
        found.contents.base.path = path;
        given = int(Recovery::askToRecover(&parent, found, false));
    }
    QVERIFY2(answer.problems.isEmpty(),
             qPrintable(answer.problems.join("; ") + " in " + answer.buttons.join(", ")));
    QVERIFY2(!answer.bareLetterTook, "a bare letter answered a question that comes unasked");
    QCOMPARE(given, expected);
}

// Keys pressed in the edit area, as a user of the language presses them: Alt with a letter opens
// the menu that has it as its mnemonic and types nothing otherwise; AltGr (a group switch, or Ctrl
// with Alt) and an input method type; F10 opens the first menu, Shift+F10 and the Menu key the edit
// area's context menu.
void LanguageTest::keysThroughTheWindow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // what the text holds, or "first menu", "context menu"

    // The menu bar's mnemonics in this language.
    QString menuLetters;
    {
        MainWindow window;
        for (QAction *menu : window.menuBar()->actions())
            menuLetters += mnemonicOf(menu->text());
    }
    const int alt = int(Qt::AltModifier);
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const QChar typed = QLatin1Char(letter);
        const int key = keyOf(typed);
        if (menuLetters.startsWith(typed))
            QTest::addRow("Alt+%c opens the first menu", letter)
                << key << alt << QString(typed) << "first menu";
        else if (!menuLetters.contains(typed))
            QTest::addRow("Alt+%c types nothing", letter) << key << alt << QString(typed) << "";
    }
    QTest::newRow("Alt+Shift+A types nothing")
        << int(Qt::Key_A) << int(Qt::AltModifier | Qt::ShiftModifier) << "A"
        << "";
    QTest::newRow("Alt+1 types nothing") << int(Qt::Key_1) << alt << "1"
                                         << "";
    QTest::newRow("Alt+Tab types nothing") << int(Qt::Key_Tab) << alt << "\t"
                                           << "";
    QTest::newRow("AltGr as a group switch types")
        << int(Qt::Key_Q) << int(Qt::GroupSwitchModifier) << "@"
        << "@";
    QTest::newRow("AltGr with Alt held as a group switch types")
        << int(Qt::Key_Q) << int(Qt::GroupSwitchModifier | Qt::AltModifier) << "@"
        << "@";
    QTest::newRow("AltGr as Ctrl+Alt types")
        << int(Qt::Key_E) << int(Qt::ControlModifier | Qt::AltModifier) << "\u20ac"
        << "\u20ac";
    QTest::newRow("a plain letter types") << int(Qt::Key_X) << 0 << "x"
                                          << "x";
    QTest::newRow("an input method types") << 0 << alt << "\u00e9"
                                           << "\u00e9";
    QTest::newRow("F10 opens the first menu") << int(Qt::Key_F10) << 0 << ""
                                              << "first menu";
    QTest::newRow("Shift+F10 opens the context menu")
        << int(Qt::Key_F10) << int(Qt::ShiftModifier) << ""
        << "context menu";
    QTest::newRow("the Menu key opens the context menu") << int(Qt::Key_Menu) << 0 << ""
                                                         << "context menu";
}

void LanguageTest::keysThroughTheWindow()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    MainWindow window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTextEdit *editor = editorOf(window);
    editor->setFocus();
    QTRY_VERIFY(editor->hasFocus());
    if (key == 0) {
        QInputMethodEvent composed;
        composed.setCommitString(text);
        QApplication::sendEvent(editor, &composed);
    } else {
        QTest::sendKeyEvent(QTest::Press, editor, Qt::Key(key), text,
                            Qt::KeyboardModifiers(modifiers));
        QTest::sendKeyEvent(QTest::Release, editor, Qt::Key(key), text,
                            Qt::KeyboardModifiers(modifiers));
    }
    if (expected == "first menu" || expected == "context menu") {
        QTRY_VERIFY(QApplication::activePopupWidget());
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QMenu *firstMenu = window.menuBar()->actions().first()->menu();
        if (expected == "first menu") {
            QCOMPARE(menu, firstMenu);
        } else {
            QVERIFY(menu != firstMenu);
            QWidget *owner = menu->parentWidget();
            while (owner && owner != editor)
                owner = owner->parentWidget();
            QVERIFY2(owner == editor, "the menu is not the edit area's");
        }
        menu->close();
        QTRY_VERIFY(!QApplication::activePopupWidget());
        expected.clear();
    }
    QCOMPARE(editor->toPlainText(), expected);
    QCOMPARE(window.isWindowModified(), !expected.isEmpty());
}

void LanguageTest::helpSpeaksTheLanguage()
{
    const QMap<QString, QString> description{{"en", "A plain-text editor."},
                                             {"de", "Ein Editor für reinen Text."},
                                             {"fr", "Un éditeur de texte brut."}};
    QProcess folivant;
    folivant.start(QStringLiteral(FOLIVANT_PATH), {QStringLiteral("--help")});
    QVERIFY(folivant.waitForFinished(30000));
    QCOMPARE(folivant.exitCode(), 0);
    const QString help = QString::fromUtf8(folivant.readAllStandardOutput());
    QVERIFY2(help.contains(description.value(language())), qPrintable(help));
}

// The desktop entry that the build writes: under each translated key, the English text and, for
// this language, the program's own translation of it.
void LanguageTest::desktopEntrySpeaksTheLanguage()
{
    QFile entry(QStringLiteral(DESKTOP_ENTRY_PATH));
    QVERIFY2(entry.open(QIODevice::ReadOnly), DESKTOP_ENTRY_PATH);
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
    const bool english = language() == "en";
    for (const DesktopEntryText &text : desktopEntryTexts) {
        const QString key = QString::fromLatin1(text.key);
        const QString source = QString::fromUtf8(text.source);
        QVERIFY2(lines.contains(key + '=' + source), qPrintable(key + " is not " + source));
        if (english)
            continue;
        const QString translated =
            QCoreApplication::translate("Desktop entry", text.source, text.key);
        const QString line = key + '[' + language() + "]=" + translated;
        QVERIFY2(lines.contains(line), qPrintable("no line " + line));
        // The name is the program's own in every language; the other texts are words.
        QCOMPARE(translated == source, key == "Name");
        if (key == "Keywords")
            QVERIFY2(translated.endsWith(QLatin1Char(';')), qPrintable(translated));
    }
}

// The shared file code says what went wrong as a value; the editor words it in the language, and
// the system's own reason stays the C library's.
void LanguageTest::fileProblemsSpeakTheLanguage()
{
    const QMap<QString, QString> notRegular{{"en", "Not a regular file"},
                                            {"de", "Keine reguläre Datei"},
                                            {"fr", "Ce n'est pas un fichier ordinaire"}};
    const QMap<QString, QString> cannotCreate{
        {"en", "cannot create a file in '%1': %2"},
        {"de", "kann keine Datei in „%1“ anlegen: %2"},
        {"fr", "impossible de créer un fichier dans «\u00a0%1\u00a0»\u00a0: %2"}};
    QTemporaryDir dir;
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0644), 0);
    QTextDocument text;
    Document document(&text);
    QCOMPARE(document.read(dir.filePath("pipe")).problem, notRegular.value(language()));

    const QString missing = dir.filePath("missing");
    QString problem;
    const std::shared_ptr<OpenedFile> file = openForSaving(missing + "/a.txt", &problem);
    QCOMPARE(problem, QString());
    const Document::Written written =
        document.write(file, "text\n", document.encoding(), std::nullopt);
    QCOMPARE(written.problem, cannotCreate.value(language()).arg(missing, systemError(ENOENT)));
    QVERIFY(!QFileInfo::exists(missing));
}

// The notice that the encoding was guessed: its message, an offer and the close button, as a
// screen reader names them.
void LanguageTest::encodingNoticeSpeaksTheLanguage()
{
    const QMap<QString, QStringList> expected{
        {"en",
         {"The encoding of this file was guessed: it is read as Windows-1253. If the text looks "
          "wrong, reopen the file in another encoding:",
          "Reopen in Windows-1252", "Close the notice"}},
        {"de",
         {"Die Kodierung dieser Datei wurde geraten: Sie wird als Windows-1253 gelesen. Sieht der "
          "Text falsch aus, öffnen Sie die Datei in einer anderen Kodierung erneut:",
          "In Windows-1252 erneut öffnen", "Den Hinweis schließen"}},
        {"fr",
         {"L'encodage de ce fichier a été deviné\u00a0: il est lu en Windows-1253. Si le texte "
          "semble faux, rouvrez le fichier dans un autre encodage\u00a0:",
          "Rouvrir en Windows-1252", "Fermer l'avis"}},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    // Greek in Windows-1253, which the detectors do not agree on: guessed.
    writeBytes(path, encoded(sample("el") + "\n", "WINDOWS-1253"));
    MainWindow window;
    QCOMPARE(window.documentController()->open(path), DocumentController::Outcome::Done);
    auto *notice = window.findChild<NoticeArea *>("noticeArea");
    QVERIFY(notice && notice->shownNotice() != 0);
    QStringList shown{notice->findChild<QLabel *>("noticeMessage")->text()};
    for (const QPushButton *offer : notice->findChildren<QPushButton *>()) {
        if (offer->text() == "Windows-1252")
            shown << offer->accessibleName();
    }
    shown << notice->findChild<QAbstractButton *>("noticeClose")->accessibleName();
    QCOMPARE(shown, expected.value(language()));
}

FOLIVANT_TEST_MAIN(LanguageTest)
#include "tst_language.moc"
