// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>
#include <QTextBoundaryFinder>
#include <utility>

class QTextDocument;
class QTextEdit;

// What a screen reader reads and edits of the edit area: the file's text, by the file's offsets.
// A long line's blocks are one line to it: each join reads as what it stands for, and one that
// stands for nothing takes no offset, so every offset given or taken goes through the joins
// (LongLines::fileOffset). A line is a line of the file with its line end; what a call costs
// grows with the text it gives back, never with the document.
class AccessibleEdit : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface
{
public:
    explicit AccessibleEdit(QTextEdit *edit);

    // Makes every PlainTextEdit read through this; once is enough.
    static void install();

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    using Span = std::pair<int, int>; // offsets of the file's text, the end excluded

    QTextEdit *edit() const;
    QTextDocument *document() const;
    int offsetOf(int position) const;
    int positionOf(int offset) const;
    // The position of the character at `offset`, past a join that stands for nothing before it.
    int characterPositionOf(int offset) const;
    QString fileText(int startOffset, int endOffset) const;
    Span lineAt(int offset) const;
    Span itemAt(int offset, QTextBoundaryFinder::BoundaryType type, int reach) const;
    Span spanAt(int offset, QAccessible::TextBoundaryType boundaryType) const;
    QString textOf(Span span, int *startOffset, int *endOffset) const;
    void changeText(int startOffset, int endOffset, const QString &text);
};
