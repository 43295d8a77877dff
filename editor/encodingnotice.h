// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class DocumentController;
class NoticeArea;

// The first line of a file that reads differently in another encoding than in the one it was
// read in, for the offer of that other encoding: how the line would change.
struct LineDifference
{
    int line = 0;  // from 1; 0 when every line compared reads the same in both
    QString now;   // the line as it reads now, around its first difference
    QString other; // the same part of the line in the other encoding
};
// `start` is the file's first bytes, the whole file when `whole` says so; otherwise its last line
// may be cut and is not compared. Bytes that do not decode show as the replacement character.
LineDifference firstDifferingLine(const QByteArray &start, bool whole,
                                  const QByteArray &usedEncoding, const QByteArray &otherEncoding);

// Says in the notice area that the document's encoding was guessed, and offers the next
// likeliest encodings, each a button with a key of its own (Alt+1, Alt+2, ...) that reopens the
// file in it, and the Reopen with Encoding dialog for any other. The notice goes when the user
// types, closes it, or the text is replaced.
class EncodingNotice : public QObject
{
    Q_OBJECT

public:
    EncodingNotice(DocumentController *documentController, NoticeArea *noticeArea);

private slots:
    void showGuess(const QByteArray &encodingName, const QList<QByteArray> &others);
    void textReplaced(bool holdsKeptBytes);
    void modificationChanged(bool modified);
    void actionChosen(int notice, int index);
    void closedByUser(int notice);

private:
    void close();

    DocumentController *controller;
    NoticeArea *area;
    int shownNotice = 0;
    bool textHoldsKeptBytes = false;
    QList<QByteArray> offeredEncodings;
};
