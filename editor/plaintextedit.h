// SPDX-License-Identifier: MIT
#pragma once

#include <QTextEdit>
#include <functional>

class QMimeData;

// The local file that dragged or dropped data names first, or an empty string.
QString localFileOf(const QMimeData *data);

// The edit area: a text edit that takes in plain text only. Pasted or dropped rich text brings
// its text without formatting or images; where only HTML is offered, its plain text is taken. A
// dropped local file is handed to the file handler instead of having its address inserted.
// Every line break typed or pasted gets the document's usual line end. Bytes kept from the file
// go to other programs as U+FFFD, and come back as themselves only from this program's copies.
class PlainTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit PlainTextEdit(QWidget *parent = nullptr);

    void setFileDropHandler(std::function<void(const QString &)> handler);
    // Shows `shown`, which outlives this edit, keeping the view on its text as its own
    // layout is measured (see DocumentLayout).
    void showDocument(QTextDocument *shown);

public slots:
    // After the text was set anew: the cursor at its start, and the start in view.
    void showStartOfText();

signals:
    void keptBytesPasted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool moveThroughJoin(QKeyEvent *event);

    std::function<void(const QString &)> fileDropHandler;
};
