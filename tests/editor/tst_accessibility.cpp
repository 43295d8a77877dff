// SPDX-License-Identifier: MIT
// What a screen reader and a keyboard user meet: every control that takes the focus has a name,
// and the find bar is gone through in the order it is read.
#include "editortest.h"

#include <QAccessible>
#include <QDialog>
#include <QLineEdit>

namespace {

// The focusable controls under `root` in the accessibility tree that have no name, described by
// their role and the class of their widget.
QStringList unnamedControls(QAccessibleInterface *root)
{
    QStringList unnamed;
    if (!root)
        return unnamed;
    const QAccessible::State state = root->state();
    if (state.focusable && !state.invisible && root->text(QAccessible::Name).trimmed().isEmpty()) {
        const QObject *object = root->object();
        unnamed << QStringLiteral("%1 (role %2, %3)")
                       .arg(object ? object->objectName() : QString())
                       .arg(root->role())
                       .arg(QString::fromLatin1(object ? object->metaObject()->className() : "?"));
    }
    for (int i = 0; i < root->childCount(); ++i)
        unnamed += unnamedControls(root->child(i));
    return unnamed;
}

QStringList unnamedControls(QWidget *widget)
{
    return unnamedControls(QAccessible::queryAccessibleInterface(widget));
}

// The name a screen reader gives the control with the focus.
QString nameOfFocus()
{
    QAccessibleInterface *focused =
        QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    return focused ? focused->text(QAccessible::Name) : QString();
}

} // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT

private slots:
    void windowControlsHaveNames();
    void dialogControlsHaveNames_data();
    void dialogControlsHaveNames();
    void findBarTabOrder();
};

void AccessibilityTest::windowControlsHaveNames()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The find bar with its replace row, as Replace shows it.
    findAction(window, "R&eplace...")->trigger();
    QTRY_VERIFY(window.findChild<QLineEdit *>("replaceField")->isVisible());
    const QStringList unnamed = unnamedControls(&window);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
}

void AccessibilityTest::dialogControlsHaveNames_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("needsFile");
    QTest::newRow("Go to Line") << "&Go to Line..." << false;
    QTest::newRow("Reopen with Encoding") << "Reopen with &Encoding..." << true;
    QTest::newRow("Save with Encoding") << "Save &with Encoding..." << false;
}

void AccessibilityTest::dialogControlsHaveNames()
{
    QFETCH(QString, command);
    QFETCH(bool, needsFile);
    QTemporaryDir folder;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (needsFile) {
        const QString path = folder.filePath("named.txt");
        writeBytes(path, "a named file\n");
        QVERIFY(openFile(window, path));
    }
    // The dialog is looked at while it is up, then closed.
    QStringList unnamed;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        QWidget *dialog = QApplication::activeModalWidget();
        seen = qobject_cast<QDialog *>(dialog) != nullptr;
        unnamed = unnamedControls(dialog);
        dialog->close();
    });
    findAction(window, command)->trigger();
    QVERIFY(seen);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
}

void AccessibilityTest::findBarTabOrder()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    findAction(window, "R&eplace...")->trigger();
    auto *findField = window.findChild<QLineEdit *>("findField");
    QTRY_VERIFY(findField->hasFocus());
    QStringList visited{nameOfFocus()};
    for (int step = 0; step < 8; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << nameOfFocus();
    }
    QCOMPARE(visited,
             (QStringList{"Find:", "Previous", "Next", "Replace with:", "Replace", "Replace All",
                          "Match case", "Whole words", "Close the find bar"}));
}

FOLIVANT_TEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
