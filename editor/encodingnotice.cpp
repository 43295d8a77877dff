// SPDX-License-Identifier: MIT
#include "encodingnotice.h"

#include "document.h"
#include "documentcontroller.h"
#include "encodingdetection.h"
#include "noticearea.h"

#include <QKeySequence>
#include <QStringList>
#include <QTextDocument>

namespace {

// Enough for the first lines of a file in any encoding.
const TextIndex previewBytes = TextIndex(16) * 1024;
// How much of a long line the offer shows: from a little before its first difference.
const int excerptBefore = 20;
const int excerptLength = 60;
// Alt+1 to Alt+3 choose the offers; more would not be a glance.
const int keyedOffers = 3;

// The lines are returned even when decoding fails, so the caller looks at `decoded` first. The
// list is never empty: splitting an empty text still gives one empty line, and firstDifferingLine
// relies on that when it removes the last one.
QStringList linesIn(const QByteArray &bytes, const QByteArray &encodingName, bool *decoded)
{
    const ChosenEncoding chosen = decodeWith(bytes, encodingName);
    *decoded = chosen.decoded.decoded;
    QString text = chosen.decoded.text;
    // After this, bytes that neither encoding decodes compare as equal where they stand in the
    // same place, and the excerpt has something visible to show for them.
    for (TextIndex i = 0; i < text.size(); ++i) {
        if (isKeptByteAt(text, i))
            text[i] = QChar(QChar::ReplacementCharacter);
    }
    // CR LF goes first: replacing the lone CRs before it would turn each CR LF into two line ends
    // and put every later line number out.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

// The part of `line` from `from`, at most excerptLength characters, marked where it was cut; a
// surrogate pair is never split.
QString excerpt(const QString &line, TextIndex from)
{
    // Starting on the second half of a pair steps back to take in the first.
    if (from > 0 && from < line.size() && line.at(from).isLowSurrogate())
        --from;
    TextIndex to = qMin(line.size(), from + excerptLength);
    // Ending inside a pair takes its second half too, so a part can be one character longer than
    // excerptLength.
    if (to < line.size() && line.at(to).isLowSurrogate())
        ++to;
    QString part = line.mid(from, to - from);
    if (from > 0)
        part.prepend(QChar(0x2026));
    if (to < line.size())
        part.append(QChar(0x2026));
    return part;
}

} // namespace

LineDifference firstDifferingLine(const QByteArray &start, bool whole,
                                  const QByteArray &usedEncoding, const QByteArray &otherEncoding)
{
    bool usedDecoded = false;
    bool otherDecoded = false;
    QStringList used = linesIn(start, usedEncoding, &usedDecoded);
    QStringList other = linesIn(start, otherEncoding, &otherDecoded);
    LineDifference difference;
    if (!usedDecoded || !otherDecoded)
        return difference;
    if (!whole) {
        used.removeLast();
        other.removeLast();
    }
    // The two texts can have different numbers of lines. A line that only one of them has is
    // compared with an empty one, so surplus empty lines are no difference.
    const auto lines = qMax(used.size(), other.size());
    for (int line = 0; line < lines; ++line) {
        const QString now = line < used.size() ? used.at(line) : QString();
        const QString then = line < other.size() ? other.at(line) : QString();
        if (now == then)
            continue;
        // Where one line is the beginning of the other, this stops at the end of the shorter, so
        // `column`, and `from` after it, never lies past the end of either line.
        TextIndex column = 0;
        while (column < now.size() && column < then.size() && now.at(column) == then.at(column))
            ++column;
        // Both excerpts start at the same column, so they can be compared by eye. A first
        // difference at column 50 shows columns 30 to 89 of a long line; one at column 5 shows it
        // from its start.
        const TextIndex from = qMax(TextIndex(0), column - excerptBefore);
        difference.line = line + 1;
        difference.now = excerpt(now, from);
        difference.other = excerpt(then, from);
        break;
    }
    return difference;
}

// The notice area is the parent and deletes this object. The connections are made by name and
// checked only at run time: a signal or slot renamed elsewhere still compiles, but no longer
// connects.
EncodingNotice::EncodingNotice(DocumentController *documentController, NoticeArea *noticeArea)
    : QObject(noticeArea), controller(documentController), area(noticeArea)
{
    connect(controller, SIGNAL(encodingGuessed(QByteArray, QList<QByteArray>)), this,
            SLOT(showGuess(QByteArray, QList<QByteArray>)));
    connect(controller, SIGNAL(textReplaced(bool)), this, SLOT(textReplaced(bool)));
    connect(controller->textDocument(), SIGNAL(modificationChanged(bool)), this,
            SLOT(modificationChanged(bool)));
    connect(area, SIGNAL(actionChosen(int, int)), this, SLOT(actionChosen(int, int)));
    connect(area, SIGNAL(closedByUser(int)), this, SLOT(closedByUser(int)));
}

// For a newly read text, textReplaced has to come before this: it sets the flag the message uses,
// and coming later it would close the notice just shown.
void EncodingNotice::showGuess(const QByteArray &encodingName, const QList<QByteArray> &others)
{
    const QString used = TextEncoding{encodingName, false}.displayName();
    // One byte more than is compared tells whether the file ends here: 16384 bytes are a whole
    // file, 16385 are not.
    QByteArray start = Document::startOf(controller->path(), previewBytes + 1);
    const bool whole = start.size() <= previewBytes;
    start.truncate(previewBytes);

    QList<NoticeArea::Action> actions;
    // Kept in step with the first actions: the encoding at index i belongs to button i, which is
    // how actionChosen finds it.
    offeredEncodings.clear();
    for (const QByteArray &other : others) {
        NoticeArea::Action action;
        action.text = TextEncoding{other, false}.displayName();
        action.accessibleName = tr("Reopen in %1").arg(action.text);
        const LineDifference difference = firstDifferingLine(start, whole, encodingName, other);
        // The name and the excerpt are filled in by one call, so that a "%1" or "%2" in the file's
        // own text is not taken for a placeholder.
        action.detail =
            difference.line == 0
                ? tr("In %1 the first lines read the same.").arg(action.text)
                : tr("Line %1 in %2: %3").arg(difference.line).arg(action.text, difference.other);
        // The size is still that of the offers before this one: the first gets Alt+1, and a fourth
        // would get no key.
        if (offeredEncodings.size() < keyedOffers)
            action.key = QKeySequence(QStringLiteral("Alt+%1").arg(offeredEncodings.size() + 1));
        actions.append(action);
        offeredEncodings.append(other);
    }
    // Last, and not among offeredEncodings: its index equals their number, which actionChosen
    // takes to mean the dialog. It is there even when there are no other encodings to offer.
    NoticeArea::Action chooser;
    chooser.text = tr("Other Encoding...");
    chooser.accessibleName = tr("Reopen in an encoding chosen from the list");
    chooser.detail = tr("Choose among all the encodings, with a preview of the text.");
    actions.append(chooser);

    QStringList message{tr("The encoding of this file was guessed: it is read as %1.").arg(used)};
    if (textHoldsKeptBytes)
        message << tr("The bytes that are not valid %1 are kept as they are, in red.").arg(used);
    if (!others.isEmpty())
        message << tr("If the text looks wrong, reopen the file in another encoding:");
    shownNotice = area->showNotice(message.join(QLatin1Char(' ')), actions);
}

void EncodingNotice::textReplaced(bool holdsKeptBytes)
{
    textHoldsKeptBytes = holdsKeptBytes;
    close();
}

void EncodingNotice::modificationChanged(bool modified)
{
    // A change back to unmodified, as after saving, leaves the notice up.
    if (modified)
        close();
}

void EncodingNotice::closedByUser(int notice)
{
    // The area reports the closing of other notices too. This one is already gone, so only the
    // record of it is cleared.
    if (notice == shownNotice) {
        shownNotice = 0;
        offeredEncodings.clear();
    }
}

void EncodingNotice::close()
{
    area->closeNotice(shownNotice);
    shownNotice = 0;
    offeredEncodings.clear();
}

// From the event loop: the reopen replaces the notice and its buttons, one of which is being
// clicked, and may ask its questions first.
void EncodingNotice::actionChosen(int notice, int index)
{
    if (notice != shownNotice)
        return;
    // A queued call holds its own copy of the name, so clearing offeredEncodings before it runs
    // does no harm.
    if (index < offeredEncodings.size())
        QMetaObject::invokeMethod(controller, "reopenIn", Qt::QueuedConnection,
                                  Q_ARG(QByteArray, offeredEncodings.at(index)));
    else
        QMetaObject::invokeMethod(controller, "reopenWithEncoding", Qt::QueuedConnection);
}
