#include "mainwindow.h"
#include "resourcebundle.h"

#include <QApplication>

int main(int argc, char **argv)
{
    registerResourceBundle();
    QApplication application(argc, argv, QT_VERSION);
    MainWindow window;
    window.show();
    return QApplication::exec();
}
