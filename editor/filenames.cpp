// SPDX-License-Identifier: MIT
#include "filenames.h"

#include "shownnames.h"

#include <QCoreApplication>
#include <QFile>
#include <sys/stat.h>

// Tests file names by decoding them to QString and encoding them back, words the refusal of those
// that change, and turns paths into the form the window shows.
bool nameSurvivesDecoding(const QByteArray &name)
{
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

bool nameLostInDecoding(const QString &name)
{
    struct stat status
    {
    };
    // lstat, so that a link counts as a file even when its target is gone.
    return name.contains(QChar(QChar::ReplacementCharacter)) &&
           ::lstat(QFile::encodeName(name).constData(), &status) != 0;
}

QString undecodableNameMessage(const QString &name)
{
    return QCoreApplication::translate(
               "MainWindow", "The file name '%1' is not valid UTF-8; rename the file to open it")
        .arg(shownPath(name));
}

QString shownPath(const QString &path)
{
    return QFile::decodeName(shownName(QFile::encodeName(path)));
}
