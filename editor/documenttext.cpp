// SPDX-License-Identifier: MIT
#include "documenttext.h"

#include "lineends.h"

#include <QCoreApplication>
#include <QTextCodec>
#include <QTextDocument>
#include <limits>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

QString localEncodingName()
{
    return QString::fromLatin1(QTextCodec::codecForLocale()->name());
}

// QTextCodec counts in int. Files are opened up to 256 MiB, but a longer text is refused here
// rather than cut short, whoever calls.
bool codecCounts(qsizetype length)
{
    return length <= std::numeric_limits<int>::max();
}

int codecLength(qsizetype length)
{
    return static_cast<int>(qMin<qsizetype>(length, std::numeric_limits<int>::max()));
}

// The text document takes these for its own paragraph and frame breaks, so they would come back
// as line feeds.
const QChar documentBreaks[] = {QChar(QChar::ParagraphSeparator), QChar(0xfdd0), QChar(0xfdd1)};

} // namespace

bool decodeDocument(QByteArray bytes, QString *text, LineEnd *lineEnd, QString *problem)
{
    if (!codecCounts(bytes.size())) {
        *problem =
            tr("The file holds %1 bytes, more than the editor can convert").arg(bytes.size());
        return false;
    }
    *lineEnd = firstLineEnd(bytes);
    joinCrLfPairs(bytes);
    // A byte order mark stays a character of the text, so that saving writes it back.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    *text = QTextCodec::codecForLocale()->toUnicode(bytes.constData(), codecLength(bytes.size()),
                                                    &state);
    if (state.invalidChars != 0 || state.remainingChars != 0) {
        *problem = tr("The file is not valid %1 text").arg(localEncodingName());
        return false;
    }
    for (const QChar character : documentBreaks) {
        if (text->contains(character)) {
            const QString code = QString::number(character.unicode(), 16)
                                     .toUpper()
                                     .rightJustified(4, QLatin1Char('0'));
            *problem =
                tr("The file holds the character U+%1, which the editor cannot keep").arg(code);
            return false;
        }
    }
    return true;
}

bool encodeDocument(const QString &plainText, LineEnd lineEnd, QByteArray *bytes, QString *problem)
{
    const QString text = withLineEnds(plainText, lineEnd);
    if (!codecCounts(text.size())) {
        *problem =
            tr("The text holds %1 characters, more than the editor can convert").arg(text.size());
        return false;
    }
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    *bytes = QTextCodec::codecForLocale()->fromUnicode(text.constData(), codecLength(text.size()),
                                                       &state);
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return true;
    *problem = tr("The text holds characters that %1 cannot store").arg(localEncodingName());
    return false;
}

QString documentText(const QTextDocument *document)
{
    QString text = document->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}
