// The desktop program: one window, open until the user closes it.

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <utility>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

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

#ifdef Q_OS_UNIX
// What the libraries write to the standard error themselves while Qt
// connects to the display (libwayland says that XDG_RUNTIME_DIR is unset, for
// one), held in a file, and the standard error it was. A pipe could fill and
// stop the program.
std::FILE* held_output = nullptr;
int standard_error = -1;

void start_holding_output() {
    std::fflush(stderr);
    held_output = std::tmpfile();
    if (held_output == nullptr) return;
    standard_error = dup(STDERR_FILENO);
    if (standard_error < 0 || dup2(fileno(held_output), STDERR_FILENO) < 0) {
        if (standard_error >= 0) close(standard_error);
        standard_error = -1;
        std::fclose(held_output);
        held_output = nullptr;
    }
}

// Gives the standard error back, with what was held written to it first if
// `replay`.
void stop_holding_output(bool replay) {
    if (held_output == nullptr) return;
    std::fflush(stderr);
    dup2(standard_error, STDERR_FILENO);
    close(standard_error);
    if (replay) {
        std::rewind(held_output);
        char buffer[4096];
        for (std::size_t read = 0; (read = std::fread(buffer, 1, sizeof buffer, held_output)) > 0;)
            std::fwrite(buffer, 1, read, stderr);
        std::fflush(stderr);
    }
    std::fclose(held_output);
    held_output = nullptr;
}
#else
// Elsewhere the program has no standard error to speak of (a Windows
// program of the GUI subsystem).
void start_holding_output() {}
void stop_holding_output(bool /*replay*/) {}
#endif

// Without a display Qt ends the program with abort() after a page of advice
// about plugins, and a library may have said its own piece. The user gets one
// plain sentence and exit status 1 instead; _Exit, because the application
// object is half-built at this point.
void handle_startup_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        stop_holding_output(false);
        if (requested_platform.isEmpty())
            std::fputs(
                "Quillthorn cannot open its window: no display can be reached"
                " (X11 through DISPLAY or Wayland through WAYLAND_DISPLAY).\n",
                stderr);
        else
            std::fprintf(stderr,
                         "Quillthorn cannot open its window: the display platform \"%s\" named by"
                         " QT_QPA_PLATFORM cannot be used.\n",
                         requested_platform.constData());
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    held_messages.append({type, QString::fromUtf8(context.category), text});
}

void start_holding_messages() {
    start_holding_output();
    previous_handler = qInstallMessageHandler(handle_startup_message);
}

void replay_held_messages() {
    stop_holding_output(true);
    qInstallMessageHandler(previous_handler);
    for (const held_message& message : std::as_const(held_messages)) {
        const QByteArray category = message.category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, category.isEmpty() ? nullptr : category.constData());
        qt_message_output(message.type, context, message.text);
    }
    held_messages.clear();
}

}  // namespace

int main(int argc, char* argv[]) {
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
