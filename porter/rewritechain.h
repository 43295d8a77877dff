// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QRegExp>
#include <QString>
#include <QVector>
#include <utility>

// Offsets into Qt's byte arrays and strings, in the type that Qt itself counts them in.
using TextOffset = decltype(std::declval<QByteArray>().size());

// The characters of Latin-1 bytes, every one: Qt 5 would stop a QByteArray at a NUL byte.
inline QString latin1String(const QByteArray &latin1)
{
    return QString::fromLatin1(latin1.constData(), static_cast<int>(latin1.size()));
}

// The ordered chain of fourteen rewrites that turns one line of a QtTestLib 2.x test source into
// its QTestLib 4.1 form. The expressions are compiled once, by the constructor, and then serve
// every line of every file.
class RewriteChain
{
public:
    // Shortcuts skip a step when the line lacks the step's literal text, and find the matches
    // from where that text occurs, by hand-written matchers on the line's Latin-1 bytes; a line
    // with a character beyond Latin-1 is matched plainly. Plain matching runs every expression
    // over every whole line; it gives the same results and is kept to check the shortcuts
    // against.
    enum Matching { WithShortcuts, PlainMatching };

    explicit RewriteChain(Matching matching = WithShortcuts);

    // The fourteen rules in the order they are applied, as --list-rules shows them.
    struct RuleInfo
    {
        const char *name;
        const char *what;
    };
    static const QVector<RuleInfo> &rules();

    QString rewriteLine(const QString &line) const;
    // The same for a line given as its Latin-1 bytes: true, with the new line in `ported`, when
    // a step changed it.
    bool rewriteLatin1(const char *latin1, TextOffset size, QByteArray *ported) const;

    // Where, at or after `from`, one of the literal texts begins that some step needs, or -1. A
    // line that holds none comes back from rewriteLine unchanged, so a caller can look for the
    // lines worth rewriting in the bytes of a whole file, without building strings.
    static TextOffset findTrigger(const char *latin1, TextOffset size, TextOffset from);
    // False when no step can change the line, given as its Latin-1 bytes.
    static bool mayChange(const char *latin1, TextOffset size);

private:
    static unsigned triggersIn(const char *latin1, TextOffset size);
    QString rewriteWithExpressions(const QString &line) const;

    // The rules' expressions in their order; the test macros' rule has one for each name.
    QVector<QRegExp> expressions;
    bool shortcuts;
};
