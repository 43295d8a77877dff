#include "documenttext.h"

#include "lineends.h"

#include <QCoreApplication>
#include <QTextCodec>
#include <QTextDocument>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

QString localEncodingName()
{
    return QString::fromLatin1(QTextCodec::codecForLocale()->name());
}

} // namespace

bool decodeDocument(QByteArray bytes, QString *text, QString *problem)
{
    joinCrLfPairs(bytes);
    // A byte order mark stays a character of the text, so that saving writes it back.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    *text = QTextCodec::codecForLocale()->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return true;
    *problem = tr("The file is not valid %1 text").arg(localEncodingName());
    return false;
}

bool encodeDocument(const QString &text, QByteArray *bytes, QString *problem)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    *bytes = QTextCodec::codecForLocale()->fromUnicode(text.constData(), text.size(), &state);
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
