#pragma once

#include <QTextEdit>

// The edit area: a text edit that takes in plain text only. Pasted or dropped rich text brings
// its text without formatting or images; where only HTML is offered, its plain text is taken.
class PlainTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit PlainTextEdit(QWidget *parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};
