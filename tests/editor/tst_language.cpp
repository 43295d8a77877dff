// SPDX-License-Identifier: MIT
// The window in the language that LANGUAGE names, as the program loads it at start: run once in
// English, once in German and once in French, each in a process of its own.
#include "document.h"
#include "documentcontroller.h"
#include "documentfiles.h"
#include "editortest.h"
#include "encodingsamples.h"
#include "filemetadata.h"
#include "noticearea.h"
#include "uilanguage.h"

#include <QLabel>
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
    void helpSpeaksTheLanguage();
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
         {"The encoding of this file was guessed: it is read as ISO-8859-7. If the text looks "
          "wrong, reopen the file in another encoding:",
          "Reopen in Windows-1252", "Close the notice"}},
        {"de",
         {"Die Kodierung dieser Datei wurde geraten: Sie wird als ISO-8859-7 gelesen. Sieht der "
          "Text falsch aus, öffnen Sie die Datei in einer anderen Kodierung erneut:",
          "In Windows-1252 erneut öffnen", "Den Hinweis schließen"}},
        {"fr",
         {"L'encodage de ce fichier a été deviné\u00a0: il est lu en ISO-8859-7. Si le texte "
          "semble faux, rouvrez le fichier dans un autre encodage\u00a0:",
          "Rouvrir en Windows-1252", "Fermer l'avis"}},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, encoded(QString::fromUtf8("Καλημέρα σας, φίλοι μου.\n"), "ISO-8859-7"));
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
