// The desktop program: one window, open until the user closes it.

#include <QApplication>

#include "window/main_window.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("quillthorn"));
    quillthorn::build_main_window();
    quillthorn::root->show();
    const int status = QApplication::exec();
    quillthorn::destroy_main_window();
    return status;
}
