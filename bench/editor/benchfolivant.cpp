// SPDX-License-Identifier: MIT
// One measurement per run, printed in milliseconds: Folivant's start-up, Open (what follows the
// open dialog, by the window's document controller) and Save (the window's own action), each
// beside its bare Qt counterpart.
// usage: benchfolivant startup|startup-bare
//        benchfolivant open|open-bare|save|save-bare FILE
//        benchfolivant find|find-bare|find-bare-unshown FILE
//                                   (Find Next from the start to the word "needle"; the bare one
//                                   shows the match, as an editor must, or only finds it)
//        benchfolivant replace|replace-bare FILE  (every "needle" replaced by "thread")
//        benchfolivant type|type-unjournalled|type-journal-bytes FILE
//                                   (100 keys typed in the middle of the file, with the recovery
//                                   journal, with it paused, or the journal's bytes per key)
//        benchfolivant type-gaps FILE [SECONDS]
//                                   (a key typed at the end every 20 ms for SECONDS, 6 if none,
//                                   with the recovery journal where XDG_STATE_HOME says: the
//                                   longest time between two keys, the window's longest freeze)
//        benchfolivant save-gaps FILE [SECONDS]
//                                   (File > Save of FILE, changed, with a key typed every 20 ms
//                                   for SECONDS, 4 if none: the longest time between two keys)
//        benchfolivant steps|steps-textedit|steps-plaintextedit FILE [WIDTHxHEIGHT]
//                                   (in Folivant, a bare QTextEdit or a bare QPlainTextEdit of
//                                   the size, 400x400 if none: the open, then from the event to
//                                   the next paint that ends: Ctrl+End and a typed character,
//                                   the same until the event loop is idle, PageDown, the scroll
//                                   bar dragged to the middle, a character typed there, the
//                                   cursor put on the last line as Go to Line does; one line)
//        benchfolivant line FILE    (a file of long lines, in the first window: the open until
//                                   idle, then from the event to the next paint: a character
//                                   typed in the middle of the text, Home, End, Find Next from
//                                   the start to "needle", Ctrl+End and a typed character; then
//                                   Save; one line)
//        benchfolivant keys FILE [WIDTHxHEIGHT [COUNT [TEXT]]]
//                                   (COUNT keys, 20 if none, typing TEXT, "x" if none, in the
//                                   middle character of the file in a window of the size, 400x400
//                                   if none, each from its event to the end of the next paint:
//                                   "keys BEST MEDIAN LONGEST")
//        benchfolivant first-screen FILE
//                                   (File > Open in a shown window: until the end of the first
//                                   paint that shows its text, and until the document is whole
//                                   and shown; one line)
//        benchfolivant memory|memory-document|memory-textedit|memory-plaintextedit FILE
//                                   (the resident kilobytes once the file is open in Folivant's
//                                   window, set in a bare QTextDocument without a widget, or
//                                   shown in a bare QTextEdit or QPlainTextEdit)

// The modes come in families, each in a file of its own (bench*.cpp beside this one), with what
// they share in benchshared.cpp.
#include "benchshared.h"

#include <cstdio>

int main(int argc, char **argv)
{
    BenchArguments arguments{argc, argv, QString(), QString(), QElapsedTimer()};
    arguments.sinceStart.start();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    arguments.mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    arguments.path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (runStartupAndOpenModes(arguments) || runFindModes(arguments) || runTypingModes(arguments) ||
        runStepModes(arguments) || runMemoryModes(arguments))
        return 0;
    std::fprintf(stderr, "usage: benchfolivant startup|startup-bare|open|open-bare|save|"
                         "save-bare|find|find-bare|find-bare-unshown|replace|replace-bare|type|"
                         "type-unjournalled|type-journal-bytes|type-gaps|save-gaps|steps|"
                         "steps-textedit|steps-plaintextedit|line|keys|memory|memory-document|"
                         "memory-textedit|memory-plaintextedit [FILE] [WIDTHxHEIGHT]\n");
    return 2;
}
