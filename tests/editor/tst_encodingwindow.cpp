// SPDX-License-Identifier: MIT
// What only the window does with encodings: the edit area's line breaks with the document's usual
// end, the bytes that do not decode shown, told, copied and deleted, and the encoding dialog's
// filter, preview, byte-order mark and line ends. The document's own side is in tst_encodings
// and tst_encodingcommands.
#include "editortest.h"
#include "encodingdetection.h"
#include "encodingdialog.h"
#include "encodingdocument.h"
#include "encodingsamples.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

namespace {

using Outcome = DocumentController::Outcome;
using SaveFormat = DocumentQuestions::SaveFormat;

void moveTo(QTextEdit *editor, int line, int column,
            QTextCursor::MoveMode mode = QTextCursor::MoveAnchor)
{
    QTextCursor cursor = editor->textCursor();
    moveTo(cursor, line, column, mode);
    editor->setTextCursor(cursor);
}

// While it lives, a modal widget that comes up is closed unanswered and counted: the window's
// file side is driven here without questions, and one that came would otherwise wait for ever.
class ModalGuard
{
public:
    ModalGuard() { watch(); }
    int closed = 0;

private:
    void watch()
    {
        QTimer::singleShot(20, &context, [this] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                ++closed;
                dialog->reject();
            }
            watch();
        });
    }
    QObject context;
};

// The window's document read from `path`, or saved, with nothing asked.
bool readInWindow(MainWindow &window, const QString &path)
{
    const ModalGuard guard;
    return window.documentController()->read(path) && guard.closed == 0 &&
           !window.isWindowModified();
}

bool saveFromWindow(MainWindow &window)
{
    const ModalGuard guard;
    return window.documentController()->save() == Outcome::Done && guard.closed == 0 &&
           !window.isWindowModified();
}

// What an encoding dialog showed, once a queued call has answered it.
struct DialogSeen
{
    bool accepted = false;
    QString title;
    QStringList shown;     // the encodings the filter leaves
    QString previewBefore; // the preview before the filter was typed
    QString preview;       // and after
    bool markEnabled = false;
    QString lineEndsBefore; // the line ends offered at first
};

// From the event loop, once the next encoding dialog is up: notes what it shows, types
// `filter`, checks the byte-order mark box as `mark` says (-1: leaves it), picks `lineEnds`
// (empty: leaves them) and accepts. Any other modal widget is rejected.
void answerEncodingDialog(DialogSeen &seen, const QString &filter, int mark = -1,
                          const QString &lineEnds = QString())
{
    QTimer::singleShot(0, qApp, [&seen, filter, mark, lineEnds] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        auto *dialog = qobject_cast<EncodingDialog *>(QApplication::activeModalWidget());
        auto *field = dialog ? dialog->findChild<QLineEdit *>("encodingFilter") : nullptr;
        auto *list = dialog ? dialog->findChild<QListWidget *>("encodingList") : nullptr;
        if (!field || !list) {
            if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                other->reject();
            return;
        }
        seen.title = dialog->windowTitle();
        auto *preview = dialog->findChild<QPlainTextEdit *>("encodingPreview");
        if (preview)
            seen.previewBefore = preview->toPlainText();
        QTest::keyClicks(field, filter);
        for (int row = 0; row < list->count(); ++row) {
            if (!list->item(row)->isHidden())
                seen.shown << list->item(row)->text();
        }
        if (preview)
            seen.preview = preview->toPlainText();
        if (auto *box = dialog->findChild<QCheckBox *>("byteOrderMark")) {
            seen.markEnabled = box->isEnabled();
            // Clicked as the user would: a box that is not enabled stays as it is.
            if (mark >= 0 && box->isChecked() != (mark == 1))
                box->click();
        }
        if (auto *box = dialog->findChild<QComboBox *>("lineEnds")) {
            seen.lineEndsBefore = box->currentText();
            if (!lineEnds.isEmpty())
                box->setCurrentIndex(box->findText(lineEnds));
        }
        seen.accepted = true;
        dialog->accept();
    });
}

} // namespace

class EncodingWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void editAreaBreaksGetTheUsualEnd();
    void keptBytesEditedAroundCopiedAndDeleted();
    void reopenDialogPreviewsTheChoice_data();
    void reopenDialogPreviewsTheChoice();
    void saveDialogGivesTheFormat_data();
    void saveDialogGivesTheFormat();
};

// In the window, the Return key and a paste break lines as the line-end table does: with the
// document's usual end, next to lines that keep their own.
void EncodingWindowTest::editAreaBreaksGetTheUsualEnd()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, "a\r\nb\nc\rd\r\n");
    MainWindow window;
    QVERIFY(readInWindow(window, path));
    QTextEdit *editor = editorOf(window);
    moveTo(editor, 2, 1);
    QTest::keyClick(editor, Qt::Key_Return);
    moveTo(editor, 1, 0);
    QApplication::clipboard()->setText("p\nq\n");
    editor->paste();
    QVERIFY(saveFromWindow(window));
    QCOMPARE(readBytes(path), QByteArray("p\r\nq\r\na\r\nb\r\n\nc\rd\r\n"));
    editor->undo();
    editor->undo();
    QVERIFY(saveFromWindow(window));
    QCOMPARE(readBytes(path), QByteArray("a\r\nb\nc\rd\r\n"));
}

// In the window a kept byte is marked and told, and copied within the window it stays a byte.
void EncodingWindowTest::keptBytesEditedAroundCopiedAndDeleted()
{
    const QByteArray bytes("Gr\xc3\xbc\xc3\x9f"
                           "e, sch\xc3\xb6ne T\xc3\xa4ge \xff!\n");
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeBytes(path, bytes);
    MainWindow window;
    QVERIFY(readInWindow(window, path));
    QTextEdit *editor = editorOf(window);
    const auto at = static_cast<int>(editor->toPlainText().indexOf(QChar(0xdcff)));
    QVERIFY(at > 0);

    // Shown in the warning colour, and told when the cursor is on it.
    const auto marked = [editor, at] {
        bool found = false;
        for (const QTextLayout::FormatRange &range :
             editor->document()->firstBlock().layout()->formats())
            found |= range.start <= at && at < range.start + range.length &&
                     range.format.foreground().color() == QColor(0xc0, 0, 0);
        return found;
    };
    QTRY_VERIFY(marked());
    moveTo(editor, 1, at);
    QCOMPARE(window.statusBar()->currentMessage(),
             QString("Byte 0xFF, not valid UTF-8 text, kept as it is"));

    // Edited around.
    moveTo(editor, 1, 0);
    QTest::keyClicks(editor, ">");
    moveTo(editor, 1, at + 2);
    QTest::keyClicks(editor, "<");
    QVERIFY(saveFromWindow(window));
    QCOMPARE(readBytes(path), ">" + bytes.left(bytes.indexOf('\xff') + 1) + "<" +
                                  bytes.mid(bytes.indexOf('\xff') + 1));

    // Another program gets U+FFFD; a paste from this window gives back the byte.
    moveTo(editor, 1, at + 1);
    moveTo(editor, 1, at + 2, QTextCursor::KeepAnchor);
    editor->copy();
    QCOMPARE(QApplication::clipboard()->text(), QString(QChar(QChar::ReplacementCharacter)));
    editor->moveCursor(QTextCursor::End);
    editor->paste();
    QVERIFY(saveFromWindow(window));
    QVERIFY(readBytes(path).endsWith("!\n\xff"));

    // Text from another program never makes a kept byte.
    QApplication::clipboard()->setText(QString(QChar(0xdcfe)));
    editor->paste();
    QVERIFY(saveFromWindow(window));
    QVERIFY(readBytes(path).endsWith("!\n\xff\xef\xbf\xbd"));

    // Deleted.
    moveTo(editor, 1, 0);
    moveTo(editor, 2, 2, QTextCursor::KeepAnchor);
    QTest::keyClick(editor, Qt::Key_Delete);
    QVERIFY(saveFromWindow(window));
    QCOMPARE(readBytes(path), QByteArray());
}

void EncodingWindowTest::reopenDialogPreviewsTheChoice_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("encoding"); // the C library's name, and the converter's
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("shown");

    QTest::newRow("Polish, ISO-8859-2") << "pl" << QByteArray("ISO-8859-2") << "8859-2"
                                        << "ISO-8859-2";
    QTest::newRow("Romanian, ISO-8859-16, by iconv")
        << "ro" << QByteArray("ISO-8859-16") << "8859-16"
        << "ISO-8859-16";
    QTest::newRow("Vietnamese, VISCII, by iconv") << "vi" << QByteArray("VISCII") << "viscii"
                                                  << "VISCII";
    QTest::newRow("Korean, Johab, by iconv") << "ko" << QByteArray("JOHAB") << "johab"
                                             << "Johab";
}

// The dialog previews the file in the encoding the filter leaves chosen, and gives that one.
void EncodingWindowTest::reopenDialogPreviewsTheChoice()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, encoding);
    QFETCH(QString, filter);
    QFETCH(QString, shown);
    const QString text = sample(qPrintable(language));
    const QByteArray bytes = encoded(text + "\n", encoding.constData());
    // Taken for ISO-8859-1, which decodes every byte, as a wrong guess would take it: the file
    // reads otherwise until the right one is chosen.
    const TextEncoding taken{"ISO-8859-1", false};
    QWidget parent;
    DialogSeen seen;
    answerEncodingDialog(seen, filter);
    const std::optional<TextEncoding> chosen =
        EncodingDialog::askForReopening(&parent, bytes, taken);
    QVERIFY(seen.accepted);
    QCOMPARE(seen.title, QString("Reopen with Encoding"));
    // The preview's plain text has spaces for no-break spaces.
    QCOMPARE(seen.previewBefore,
             decodeWith(bytes, taken.name).decoded.text.replace(QChar(0xa0), QLatin1Char(' ')));
    QVERIFY(seen.previewBefore != seen.preview);
    QCOMPARE(seen.shown, QStringList{shown});
    QCOMPARE(seen.preview, text + "\n");
    QVERIFY(chosen.has_value());
    QCOMPARE(chosen->name, encoding);
}

void EncodingWindowTest::saveDialogGivesTheFormat_data()
{
    QTest::addColumn<QByteArray>("current"); // the document's encoding
    QTest::addColumn<bool>("currentMark");
    QTest::addColumn<int>("currentEnd"); // a LineEnd, or -1 where the lines differ
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("mark");         // checked (1), cleared (0) or left (-1)
    QTest::addColumn<QString>("lineEnds"); // picked; empty: left
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("markEnabled");
    QTest::addColumn<QString>("lineEndsBefore");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<bool>("withMark");
    QTest::addColumn<int>("lineEnd");

    const int lf = int(LineEnd::LineFeed);
    const int crlf = int(LineEnd::CarriageReturnLineFeed);
    const QString own = "As each line has it";
    QTest::newRow("UTF-16 LE with a mark and CR LF")
        << QByteArray("UTF-8") << false << -1 << "16 LE" << 1 << "CR LF" << QStringList{"UTF-16 LE"}
        << true << own << QByteArray("UTF-16LE") << true << crlf;
    QTest::newRow("Windows-1252, each line's own end")
        << QByteArray("UTF-8") << false << -1 << "Windows-1252" << -1 << ""
        << QStringList{"Windows-1252"} << false << own << QByteArray("windows-1252") << false << -1;
    QTest::newRow("UTF-16 LE, the document's one end kept")
        << QByteArray("UTF-8") << false << lf << "16 LE" << -1 << "" << QStringList{"UTF-16 LE"}
        << true << "LF" << QByteArray("UTF-16LE") << false << lf;
    QTest::newRow("no mark where none can be")
        << QByteArray("UTF-8") << false << crlf << "8859-2" << 1 << "" << QStringList{"ISO-8859-2"}
        << false << "CR LF" << QByteArray("ISO-8859-2") << false << crlf;
    QTest::newRow("the mark dropped for an encoding without one")
        << QByteArray("UTF-16LE") << true << lf << "8859-2" << -1 << "" << QStringList{"ISO-8859-2"}
        << false << "LF" << QByteArray("ISO-8859-2") << false << lf;
    QTest::newRow("VISCII, which iconv writes")
        << QByteArray("UTF-8") << false << lf << "VISCII" << -1 << "" << QStringList{"VISCII"}
        << false << "LF" << QByteArray("VISCII") << false << lf;
    QTest::newRow("Johab, which iconv writes")
        << QByteArray("UTF-8") << false << lf << "Johab" << -1 << "" << QStringList{"Johab"}
        << false << "LF" << QByteArray("JOHAB") << false << lf;
    QStringList all;
    for (const OfferedEncoding &offered : offeredEncodings())
        all << offered.displayName;
    QTest::newRow("the document's own encoding and mark, nothing filtered")
        << QByteArray("UTF-16LE") << true << lf << "" << -1 << "" << all << true << "LF"
        << QByteArray("UTF-16LE") << true << lf;
}

void EncodingWindowTest::saveDialogGivesTheFormat()
{
    QFETCH(QByteArray, current);
    QFETCH(bool, currentMark);
    QFETCH(int, currentEnd);
    QFETCH(QString, filter);
    QFETCH(int, mark);
    QFETCH(QString, lineEnds);
    QFETCH(QStringList, shown);
    QFETCH(bool, markEnabled);
    QFETCH(QString, lineEndsBefore);
    QFETCH(QByteArray, encoding);
    QFETCH(bool, withMark);
    QFETCH(int, lineEnd);
    const auto endOf = [](int end) {
        return end < 0 ? std::nullopt : std::optional<LineEnd>(static_cast<LineEnd>(end));
    };
    QWidget parent;
    DialogSeen seen;
    answerEncodingDialog(seen, filter, mark, lineEnds);
    const std::optional<SaveFormat> format = EncodingDialog::askForSaving(
        &parent, TextEncoding{current, currentMark}, endOf(currentEnd));
    QVERIFY(seen.accepted);
    QCOMPARE(seen.title, QString("Save with Encoding"));
    QCOMPARE(seen.shown, shown);
    QCOMPARE(seen.markEnabled, markEnabled);
    QCOMPARE(seen.lineEndsBefore, lineEndsBefore);
    QVERIFY(format.has_value());
    QCOMPARE(format->encoding.name, encoding);
    QCOMPARE(format->encoding.byteOrderMark, withMark);
    QVERIFY(format->lineEnd == endOf(lineEnd));
}

FOLIVANT_TEST_MAIN(EncodingWindowTest)
#include "tst_encodingwindow.moc"
