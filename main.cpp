// The desktop program: one window, open until the user closes it.

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "quillthorn_version.h"
#include "window/main_window.h"
#include "window/memory_reuse.h"

namespace {

// Qt's messages while it connects to the display, held back until it has
// connected, and the handler that was in place before.
struct held_message {
    QtMsgType type;
    QString category;
    QString text;
};
QList<held_message> held_messages;
QtMessageHandler previous_handler = nullptr;
// The platform the user asked for through QT_QPA_PLATFORM, if any.
QByteArray requested_platform;

// Without a display Qt ends the program with abort() after a page of advice
// about plugins. The user gets one plain sentence and exit status 1 instead;
// _Exit, because the application object is half-built at this point.
void handle_startup_message(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        if (requested_platform.isEmpty())
            std::fputs("Quillthorn cannot open its window: no display can be reached"
                       " (X11 through DISPLAY or Wayland through WAYLAND_DISPLAY).\n",
                       stderr);
        else
            std::fprintf(stderr, "Quillthorn cannot open its window: the display platform \"%s\" named by"
                                 " QT_QPA_PLATFORM cannot be used.\n",
                         requested_platform.constData());
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    held_messages.append({type, QString::fromUtf8(context.category), text});
}

void start_holding_messages()
{
    previous_handler = qInstallMessageHandler(handle_startup_message);
}

void replay_held_messages()
{
    qInstallMessageHandler(previous_handler);
    for (const held_message& message : std::as_const(held_messages)) {
        const QByteArray category = message.category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, category.isEmpty() ? nullptr : category.constData());
        qt_message_output(message.type, context, message.text);
    }
    held_messages.clear();
}

}  // namespace

int main(int argc, char* argv[])
{
    quillthorn::keep_freed_memory();
    requested_platform = qgetenv("QT_QPA_PLATFORM");
    start_holding_messages();
    QApplication application(argc, argv);
    replay_held_messages();
    QGuiApplication::setDesktopFileName(QStringLiteral("quillthorn"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLTHORN_VERSION));
    quillthorn::build_main_window();
    quillthorn::root->show();
    const int status = QApplication::exec();
    quillthorn::destroy_main_window();
    return status;
}
