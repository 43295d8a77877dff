// SPDX-License-Identifier: MIT
#include "unaskedquestion.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>

namespace {

// Swallows the key presses that the box would take for a mnemonic without Alt: a letter or
// digit key with neither Alt nor Ctrl nor Meta held. The box matches the key, not its text, so
// the key is looked at. They reach the box itself once the focused button has passed them on.
class BareLetterFilter : public QObject
{
public:
    explicit BareLetterFilter(QObject *parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers held =
            key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
        const int code = key->key();
        const bool letter = code > 0 && code <= 0xffff && QChar(code).isLetterOrNumber();
        return held == Qt::NoModifier && letter;
    }
};

} // namespace

void answerLettersOnlyWithAlt(QMessageBox *box)
{
    box->installEventFilter(new BareLetterFilter(box));
}
