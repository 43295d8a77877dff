#include "commandline.h"
#include "mainwindow.h"
#include "resourcebundle.h"

#include <QApplication>

int main(int argc, char **argv)
{
    registerResourceBundle();
    QApplication application(argc, argv, QT_VERSION);
    QApplication::setApplicationVersion(QStringLiteral(FOLIVANT_VERSION));
    const QString file = fileFromCommandLine(application);
    MainWindow window;
    window.show();
    if (!file.isEmpty())
        window.openFromCommandLine(file);
    return QApplication::exec();
}
