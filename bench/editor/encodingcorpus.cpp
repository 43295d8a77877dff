// SPDX-License-Identifier: MIT
// Runs the editor's choice of encoding over a folder of real files, one folder per encoding (the
// folder's name is the encoding, sometimes followed by the language: "windows-1251-russian"),
// and prints for each encoding how many were read right, then every file read otherwise, with
// the reason where it is known (labelled wrong, or not written back by any converter). Right means:
// in the folder's encoding, or in another that gives the same text for every byte the folder's
// encoding decodes (a superset, or ASCII read as UTF-8), or, for a UTF-16 or UTF-32 file with a
// byte-order mark, in the order its mark says.
// usage: encodingcorpus [FOLDER]   (the default is the project's ../shared/data/charsets/chardet)
#include "encodingdetection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>

namespace {

// The encoding a folder's name stands for, as a converter's name.
QByteArray labelledEncoding(const QString &folder)
{
    static const struct
    {
        const char *folder;
        const char *converter;
    } named[] = {
        {"ascii", "US-ASCII"},     {"utf-8-sig", "UTF-8"},
        {"MacRoman", "macintosh"}, {"MacCyrillic", "x-mac-cyrillic"},
        {"CP932", "windows-31j"},  {"CP949", "windows-949"},
        {"Johab", "JOHAB"},        {"EUC-TW", "EUC-TW"},
    };
    for (const auto &entry : named) {
        if (folder == QLatin1String(entry.folder))
            return entry.converter;
    }
    // "iso-8859-2-czech", "windows-1250-czech": the encoding is the first two or three parts.
    const QStringList parts = folder.split(QLatin1Char('-'));
    if (parts.size() >= 3 &&
        (parts.at(0) == QLatin1String("iso") || parts.at(0) == QLatin1String("windows")))
        return parts.mid(0, parts.at(0) == QLatin1String("iso") ? 3 : 2)
            .join(QLatin1Char('-'))
            .toLatin1();
    return folder.toLatin1();
}

// Files of the set that are not read in their folder's encoding, and why, as found by reading
// them: labelled wrong, or in a form no converter writes back.
const QMap<QString, QString> &explained()
{
    static const QMap<QString, QString> files = {
        {QStringLiteral("iso-2022-jp/_ude_1.txt"),
         QStringLiteral("it switches back to JIS X 0201 Roman (ESC ( J), which ICU's ISO-2022-JP "
                        "reads but writes back as ESC ( B; read as ASCII, guessed, so that a "
                        "character beyond ASCII is asked about before it is saved")},
    };
    return files;
}

// The text as runs of what decoded, each kept byte ending a run.
QStringList decodedRuns(const QString &text)
{
    QStringList runs;
    QString run;
    for (TextIndex i = 0; i < text.size(); ++i) {
        if (isKeptByteAt(text, i)) {
            if (!run.isEmpty())
                runs.append(run);
            run.clear();
        } else {
            run.append(text.at(i));
        }
    }
    if (!run.isEmpty())
        runs.append(run);
    return runs;
}

// Whether `chosen` gives every run of text that `labelled` decodes, in order, with nothing
// between two runs where the labelled text had nothing between them either.
bool givesSameText(const DecodedText &labelled, const DecodedText &chosen)
{
    if (labelled.keptBytes == 0)
        return labelled.text == chosen.text;
    TextIndex at = 0;
    for (const QString &run : decodedRuns(labelled.text)) {
        const TextIndex found = chosen.text.indexOf(run, at);
        if (found < 0)
            return false;
        at = found + run.size();
    }
    return true;
}

bool readRight(const QByteArray &bytes, const QByteArray &label, const ChosenEncoding &chosen);

bool isUtf16Or32(const QByteArray &name)
{
    return name.toUpper().startsWith("UTF-16") || name.toUpper().startsWith("UTF-32");
}

bool sameName(const QByteArray &a, const QByteArray &b)
{
    return qstricmp(offeredName(a).constData(), offeredName(b).constData()) == 0;
}

// The supersets that are read in place of an encoding: each defines bytes that the other leaves
// undefined or gives to C1 controls. ICU's GB2312 table gives two dashes and the middle dot
// older code points than GB18030 does, as the Encoding Standard, which reads GB2312 as GBK,
// does not.
bool isListedSuperset(const QByteArray &label, const QByteArray &chosen)
{
    static const struct
    {
        const char *label;
        const char *superset;
    } supersets[] = {
        {"ISO-8859-1", "windows-1252"},
        {"ISO-8859-9", "windows-1254"},
        {"TIS-620", "windows-874"},
        {"ISO-8859-11", "windows-874"},
        {"EUC-KR", "windows-949"},
        {"GB2312", "GB18030"},
        {"GB2312", "GBK"},
        {"Shift_JIS", "windows-31j"},
    };
    for (const auto &entry : supersets) {
        if (sameName(label, entry.label) && sameName(chosen, entry.superset))
            return true;
    }
    return false;
}

bool readRight(const QByteArray &bytes, const QByteArray &label, const ChosenEncoding &chosen)
{
    if (sameName(label, chosen.encoding.name))
        return true;
    if (isUtf16Or32(label) && chosen.encoding.byteOrderMark &&
        chosen.encoding.name.left(6).toUpper() == label.left(6).toUpper())
        return true;
    const QByteArray mark = byteOrderMarkOf(label);
    const TextIndex markSize = !mark.isEmpty() && bytes.startsWith(mark) ? mark.size() : 0;
    const DecodedText labelled =
        decodeText(bytes.constData() + markSize, bytes.size() - markSize, label);
    if (isListedSuperset(label, chosen.encoding.name))
        return !labelled.decoded || chosen.decoded.keptBytes <= labelled.keptBytes;
    return labelled.decoded && givesSameText(labelled, chosen.decoded);
}

// The choice as one line: "read as ISO-8859-7, 2 kept bytes, guessed, next Windows-1253, ...".
QString described(const ChosenEncoding &chosen)
{
    QStringList next;
    for (const QByteArray &name : chosen.alternatives)
        next.append(TextEncoding{name, false}.displayName());
    QString line = QStringLiteral("read as %1, %2 kept bytes")
                       .arg(chosen.encoding.displayName())
                       .arg(chosen.decoded.keptBytes);
    if (!chosen.sure)
        line += QStringLiteral(", guessed");
    if (!next.isEmpty())
        line += QStringLiteral(", next ") + next.join(QStringLiteral(", "));
    return line;
}

// Whether the right encoding is the one read or one of those offered next.
bool rightOffered(const QByteArray &bytes, const QByteArray &label, const ChosenEncoding &chosen)
{
    if (readRight(bytes, label, chosen))
        return true;
    for (const QByteArray &name : chosen.alternatives) {
        if (readRight(bytes, label, decodeWith(bytes, name)))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // The locale's encoding is one of the choices: measured as on a UTF-8 system.
    qputenv("LANG", "C.UTF-8");
    qunsetenv("LC_ALL");
    qunsetenv("LC_CTYPE");
    qunsetenv("LANGUAGE");
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    // -v: every file's choice, not only the ones read otherwise.
    const bool everyFile = arguments.removeAll(QStringLiteral("-v")) > 0;
    const QDir corpus(arguments.isEmpty() ? QStringLiteral(FOLIVANT_CHARSET_CORPUS)
                                          : arguments.at(0));
    QTextStream out(stdout);
    if (!corpus.exists()) {
        out << "no folder " << corpus.path() << "\n";
        return 2;
    }
    int right = 0;
    int total = 0;
    int known = 0;
    int guessed = 0;
    int notOffered = 0;
    QStringList misses;
    QStringList every;
    out << "| folder | encoding | right | guessed | files |\n|---|---|---:|---:|---:|\n";
    const QStringList folders = corpus.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &folder : folders) {
        const QByteArray label = labelledEncoding(folder);
        const QDir files(corpus.filePath(folder));
        int folderRight = 0;
        int folderTotal = 0;
        int folderGuessed = 0;
        for (const QString &name : files.entryList(QDir::Files, QDir::Name)) {
            QFile file(files.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            const ChosenEncoding chosen = chooseEncoding(bytes);
            const QString path = folder + QLatin1Char('/') + name;
            ++folderTotal;
            folderGuessed += !chosen.sure;
            const bool isRight = readRight(bytes, label, chosen);
            if (!chosen.sure && !rightOffered(bytes, label, chosen)) {
                ++notOffered;
                every.append(path + QStringLiteral(": ") + described(chosen) +
                             QStringLiteral(" (the right one not offered)"));
            } else if (everyFile) {
                every.append(path + QStringLiteral(": ") + described(chosen));
            }
            if (isRight) {
                ++folderRight;
                continue;
            }
            const QString reason = explained().value(path);
            known += !reason.isEmpty();
            misses.append(
                path + QStringLiteral(": ") + described(chosen) +
                (reason.isEmpty() ? QString() : QStringLiteral(" (explained: %1)").arg(reason)));
        }
        out << "| " << folder << " | " << label << " | " << folderRight << " | " << folderGuessed
            << " | " << folderTotal << " |\n";
        guessed += folderGuessed;
        right += folderRight;
        total += folderTotal;
    }
    out << "\n"
        << right << " of " << total << " read right; " << misses.size() << " otherwise, " << known
        << " of them explained; " << guessed << " guessed, " << notOffered
        << " of them without the right encoding offered\n\n";
    for (const QString &miss : misses)
        out << "- " << miss << "\n";
    if (!every.isEmpty())
        out << "\n";
    for (const QString &line : every)
        out << "  " << line << "\n";
    return 0;
}
