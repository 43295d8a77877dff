// SPDX-License-Identifier: MIT
#include "commandline.h"
#include "mainwindow.h"
#include "resourcebundle.h"
#include "uilanguage.h"

#include <QApplication>

namespace {

// Releases the icon bundle at process exit, after main has returned.
const ResourceBundleRelease releaseAtExit;

} // namespace

int main(int argc, char **argv)
{
    registerResourceBundle();
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 always picks a picture's @2x form at a device pixel ratio of 2.
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#endif
    QCoreApplication::setApplicationVersion(QStringLiteral(FOLIVANT_VERSION));
    answerHelpAndVersion(argc, argv);
    QApplication application(argc, argv, QT_VERSION);
    const UiLanguage language;
    // So that Wayland shells find the window's icon through the desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kalvenor.Folivant"));
    const QString file = fileFromCommandLine(application);
    const QString undecodable = undecodableArgument(argc, argv);
    MainWindow window;
    window.show();
    if (!undecodable.isEmpty())
        window.refuseFileName(undecodable);
    else if (!file.isEmpty())
        window.openFromCommandLine(file);
    // Closed while its large file loaded, before the event loop that would have seen it close.
    if (window.isHidden())
        return 0;
    else
        window.offerRecoveryAtStart();
    return QApplication::exec();
}
