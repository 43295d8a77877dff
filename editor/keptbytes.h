// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QSyntaxHighlighter>
#include <functional>

class QTextEdit;

// Bytes that the document's encoding cannot decode are kept in the text as characters of their
// own (see documenttext.h). This shows them: each drawn in a warning colour, and the byte's
// value told in the status bar while the cursor is on it. The marks are made only while the
// document holds such bytes, so that other documents pay nothing for them.
class KeptBytes : public QObject
{
    Q_OBJECT

public:
    // `tell` shows a message in the status bar; `encodingName` names the document's encoding.
    KeptBytes(QTextEdit *textEdit, std::function<void(const QString &)> tell,
              std::function<QString()> encodingName);

public slots:
    // To be called once the document's text is set: the marks follow what it holds.
    void textReplaced(bool holdsKeptBytes);
    // Kept bytes came in by a paste from this window.
    void keptBytesPasted();

private slots:
    void cursorMoved();

private:
    class Marker;
    QTextEdit *editor;
    Marker *marker = nullptr;
    std::function<void(const QString &)> tellUser;
    std::function<QString()> encoding;
};
