// SPDX-License-Identifier: MIT
#include "keptbytes.h"

#include "documenttext.h"

#include <QTextBlock>
#include <QTextEdit>
#include <utility>

// Colours the characters that stand for undecodable bytes and tells the value of the one at the
// cursor. textReplaced() makes or deletes the marker, a syntax highlighter that then follows the
// document's edits by itself. cursorMoved() takes the marker's presence as the sign that there is
// something to look for.
class KeptBytes::Marker : public QSyntaxHighlighter
{
public:
    explicit Marker(QTextDocument *document) : QSyntaxHighlighter(document)
    {
        format.setForeground(QColor(0xc0, 0x00, 0x00));
        format.setBackground(QColor(0xff, 0xd8, 0xd8));
    }

protected:
    void highlightBlock(const QString &text) override
    {
        for (int i = 0; i < text.size(); ++i) {
            if (isKeptByteAt(text, i))
                setFormat(i, 1, format);
        }
    }

private:
    QTextCharFormat format;
};

KeptBytes::KeptBytes(QTextEdit *textEdit, std::function<void(const QString &)> tell,
                     std::function<QString()> encodingName)
    : QObject(textEdit), editor(textEdit), tellUser(std::move(tell)),
      encoding(std::move(encodingName))
{
    connect(editor, SIGNAL(cursorPositionChanged()), this, SLOT(cursorMoved()));
}

void KeptBytes::textReplaced(bool holdsKeptBytes)
{
    if (holdsKeptBytes && !marker) {
        marker = new Marker(editor->document());
    } else if (!holdsKeptBytes && marker) {
        // Deleting the highlighter also takes its colours off the document. The pointer is cleared
        // because cursorMoved() tests it.
        delete marker;
        marker = nullptr;
    }
}

void KeptBytes::keptBytesPasted()
{
    textReplaced(true);
}

void KeptBytes::cursorMoved()
{
    if (!marker)
        return;
    const QTextCursor cursor = editor->textCursor();
    const QString text = cursor.block().text();
    const int at = cursor.positionInBlock();
    // At the end of a line no character follows the cursor. The value is padded to two digits, so
    // 5 is told as 0x05.
    if (at < text.size() && isKeptByteAt(text, at))
        tellUser(tr("Byte 0x%1, not valid %2 text, kept as it is")
                     .arg(QString::number(keptByteValue(text.at(at)), 16)
                              .toUpper()
                              .rightJustified(2, QLatin1Char('0')),
                          encoding()));
}
