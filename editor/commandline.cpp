// SPDX-License-Identifier: MIT
#include "commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void failUsage(const QCommandLineParser &parser, const QString &problem)
{
    std::fprintf(stderr, "%s\n\n%s", qPrintable(problem), qPrintable(parser.helpText()));
    std::exit(EXIT_FAILURE);
}

} // namespace

QString fileFromCommandLine(const QCoreApplication &application)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("MainWindow", "A plain-text editor."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QCoreApplication::translate("MainWindow", "The file to open."),
                                 QStringLiteral("[file]"));
    if (!parser.parse(application.arguments()))
        failUsage(parser, parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(EXIT_SUCCESS);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        failUsage(parser, QCoreApplication::translate("MainWindow", "Give one file at most."));
    return files.isEmpty() ? QString() : files.first();
}
