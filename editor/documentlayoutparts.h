// SPDX-License-Identifier: MIT
// What the document layout's files share besides its class: how it steps from line to line.
#pragma once

#include <QTextLayout>
#include <QtGlobal>

namespace DocumentLayoutParts {

// The step from one line to the next, as the toolkit's own layout takes it: on Qt 5 the exact
// height with its leading, even a negative one, on Qt 6 the height rounded up to a whole pixel.
inline double lineStep(const QTextLine &line)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    return line.ascent() + line.descent() + line.leading();
#else
    return line.height();
#endif
}

} // namespace DocumentLayoutParts
