// SPDX-License-Identifier: MIT
#include "commandline.h"

#include "filenames.h"
#include "uilanguage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace {

// Both parsers are set up here, so the help text and the parse that picks the file know the same
// options. The texts are translated as this runs.
void describeCommandLine(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QCoreApplication::translate("MainWindow", "A plain-text editor."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QCoreApplication::translate("MainWindow", "The file to open."),
                                 QStringLiteral("[file]"));
}

// Never returns, so callers go on without a check of their own.
[[noreturn]] void failUsage(const QCommandLineParser &parser, const QString &problem)
{
    std::fprintf(stderr, "%s\n\n%s", qPrintable(problem), qPrintable(parser.helpText()));
    std::exit(EXIT_FAILURE);
}

} // namespace

void answerHelpAndVersion(int &argc, char **argv)
{
    // The application object comes first because it takes the toolkit's own options out of argc
    // and argv. It lives only until this function returns, which leaves room for the program's
    // real one.
    const QCoreApplication application(argc, argv);
    const UiLanguage language;
    QCommandLineParser parser;
    describeCommandLine(parser);
    // The toolkit's own options (-platform, -style, ...) are unknown here; they and any other
    // fault are left to the parse that follows, once the application object has taken its own.
    parser.parse(application.arguments());
    // showHelp ends the process, so --help wins when --version is given too.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(EXIT_SUCCESS);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
}

QString fileFromCommandLine(const QCoreApplication &application)
{
    QCommandLineParser parser;
    describeCommandLine(parser);
    // parse, unlike process, only reports a fault, so the message and exit status stay with
    // failUsage.
    if (!parser.parse(application.arguments()))
        failUsage(parser, parser.errorText());
    const QStringList files = parser.positionalArguments();
    // Two names, as in `a.txt b.txt`, end here; one or none goes on.
    if (files.size() > 1)
        failUsage(parser, QCoreApplication::translate("MainWindow", "Give one file at most."));
    return files.isEmpty() ? QString() : files.first();
}

QString undecodableArgument(int argc, char **argv)
{
    // Starts at 1 to pass over the program's own name.
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && !nameSurvivesDecoding(QByteArray(argv[i])))
            return QFile::decodeName(argv[i]);
    }
    return QString();
}
