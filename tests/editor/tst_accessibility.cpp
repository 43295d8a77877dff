// SPDX-License-Identifier: MIT
// What a screen reader and a keyboard user meet: every control that takes the focus has a name,
// so does every part of the status bar, a closed combo box is labelled by its label, the find bar
// is a bar within the window, and it is gone through in the order it is read.
#include "editortest.h"

#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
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

// Every part under `root` that a screen reader lists, visible or not, described by its name,
// role and class, depth first.
QStringList partsOf(QAccessibleInterface *root)
{
    QStringList parts;
    for (int i = 0; root && i < root->childCount(); ++i) {
        QAccessibleInterface *child = root->child(i);
        if (!child || child->state().invisible)
            continue;
        const QObject *object = child->object();
        parts << QStringLiteral("'%1' (role %2, %3)")
                     .arg(child->text(QAccessible::Name))
                     .arg(child->role())
                     .arg(QString::fromLatin1(object ? object->metaObject()->className() : "?"));
        parts += partsOf(child);
    }
    return parts;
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
    void statusBarPartsHaveNames();
    void findBarIsABarOfTheWindow();
    void lineEndsAreLabelledByTheirLabel();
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

// Every part of the status bar that is shown has a name: a screen reader says "unknown" for one
// without.
void AccessibilityTest::statusBarPartsHaveNames()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList parts = partsOf(QAccessible::queryAccessibleInterface(window.statusBar()));
    QVERIFY2(!parts.isEmpty(), "the status bar shows nothing");
    for (const QString &part : parts)
        QVERIFY2(!part.startsWith(QLatin1String("'' ")), qPrintable(parts.join(", ")));
}

// A dock widget is announced as a window of its own; the find bar is a bar in this one, named.
void AccessibilityTest::findBarIsABarOfTheWindow()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    findAction(window, "&Find...")->trigger();
    auto *findField = window.findChild<QLineEdit *>("findField");
    QTRY_VERIFY(findField->isVisible());
    QAccessibleInterface *bar =
        QAccessible::queryAccessibleInterface(window.findChild<QWidget *>("findBar"));
    QVERIFY(bar);
    QVERIFY2(bar->role() == QAccessible::ToolBar || bar->role() == QAccessible::Pane,
             qPrintable(QString::number(bar->role())));
    QCOMPARE(bar->text(QAccessible::Name), QString("Find"));
    // The field is still reached through the bar, as the tree is walked.
    QVERIFY(partsOf(bar).contains(
        QStringLiteral("'Find:' (role %1, QLineEdit)").arg(QAccessible::EditableText)));
}

// On Linux a closed combo box is read by its current text whatever name it is given: what it
// chooses comes from the label that it is labelled by.
void AccessibilityTest::lineEndsAreLabelledByTheirLabel()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList labels;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        QWidget *dialog = QApplication::activeModalWidget();
        auto *lineEnds = dialog->findChild<QComboBox *>("lineEnds");
        seen = lineEnds != nullptr;
        if (seen) {
            QAccessibleInterface *box = QAccessible::queryAccessibleInterface(lineEnds);
            for (const auto &relation : box->relations(QAccessible::Label)) {
                if (qobject_cast<QLabel *>(relation.first->object()))
                    labels << relation.first->text(QAccessible::Name);
            }
        }
        dialog->close();
    });
    findAction(window, "Save &with Encoding...")->trigger();
    QVERIFY(seen);
    QCOMPARE(labels, QStringList{"Line ends:"});
}

FOLIVANT_TEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
