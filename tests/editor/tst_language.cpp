// SPDX-License-Identifier: MIT
// The window in the language that LANGUAGE names, as the program loads it at start: run once in
// English, once in German and once in French, each in a process of its own.
#include "editortest.h"
#include "uilanguage.h"

#include <QMenuBar>
#include <QProcess>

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

FOLIVANT_TEST_MAIN(LanguageTest)
#include "tst_language.moc"
