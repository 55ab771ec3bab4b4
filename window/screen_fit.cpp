#include "window/screen_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLatin1String>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QWindow>

#include <algorithm>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cmath>
#endif

namespace quillthorn {

namespace {

// The frame's margins around the window. Qt's leave out the resize borders
// that Windows 10 and later keep invisible, but where they are drawn, as Wine
// draws them, they are part of the frame: on Windows the margins are those
// of the window's whole rectangle as Windows gives it, in the screen's pixels
// turned into Qt's, rounded up.
QMargins frame_margins(const QWindow& shown) {
#ifdef Q_OS_WIN
    const auto handle = reinterpret_cast<HWND>(shown.winId());
    RECT outer{};
    RECT client{};
    POINT corner{};
    if (GetWindowRect(handle, &outer) && GetClientRect(handle, &client) && ClientToScreen(handle, &corner)) {
        const qreal ratio = shown.devicePixelRatio();
        const auto logical = [ratio](LONG pixels) { return static_cast<int>(std::ceil(pixels / ratio)); };
        return QMargins(logical(corner.x - outer.left), logical(corner.y - outer.top),
                        logical(outer.right - corner.x - client.right),
                        logical(outer.bottom - corner.y - client.bottom));
    }
#endif
    return shown.frameMargins();
}

// The room a panel may take where the system does not tell: more than any
// desktop's usual one (32 pixels for GNOME's top bar and weston's, 44 for
// Plasma's).
constexpr int panel_room = 48;

// Whether the system leaves the panels of `screen` unknown. A Wayland
// compositor tells a client nothing of them: its available area is the whole
// screen.
bool panels_unknown(const QScreen& screen) {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
           screen.availableGeometry() == screen.geometry();
}

// The most of `screen` that a window may take, frame included: its available
// area, less room for a panel on either side where that area is unknown.
QSize room_on(const QScreen& screen) {
    const QSize available = screen.availableGeometry().size();
    return panels_unknown(screen) ? available.shrunkBy(QMargins(0, 0, panel_room, panel_room)) : available;
}

// Where the panels of its screen are unknown, makes `window`, frame included,
// no larger than room_on gives (the compositor places it, so it is not
// moved).
void leave_room_for_a_panel(QWidget& window) {
    const QWindow* shown = window.windowHandle();
    const QScreen* screen = window.screen();
    if (shown == nullptr || screen == nullptr || !panels_unknown(*screen)) return;
    const QSize room = room_on(*screen).shrunkBy(frame_margins(*shown));
    const QSize size = window.size().boundedTo(room).expandedTo(QSize(1, 1));
    if (size != window.size()) window.resize(size);
}

// Makes `window` no larger, frame included, than the available area of its
// screen, and moves its frame inside that area.
void fit_frame(QWidget& window) {
    const QWindow* shown = window.windowHandle();
    const QScreen* screen = window.screen();
    if (shown == nullptr || screen == nullptr) return;
    const QRect available = screen->availableGeometry();
    const QMargins margins = frame_margins(*shown);
    const QRect frame = shown->geometry().marginsAdded(margins);
    if (available.contains(frame)) return;
    const QSize size = window.size().boundedTo(available.size().shrunkBy(margins)).expandedTo(QSize(1, 1));
    window.resize(size);
    const QSize frame_size = size.grownBy(margins);
    const QPoint last(std::max(available.left(), available.right() + 1 - frame_size.width()),
                      std::max(available.top(), available.bottom() + 1 - frame_size.height()));
    // A window's position is its frame's, as Qt counts the frame.
    const QMargins counted = shown->frameMargins();
    window.move(std::clamp(frame.left(), available.left(), last.x()) + margins.left() - counted.left(),
                std::clamp(frame.top(), available.top(), last.y()) + margins.top() - counted.top());
}

// The frame is known once the window manager has framed the window, which
// it does before the window is first exposed; from then on the user decides.
// Watches the widget for its first showing, which gives it its window, and
// that window for its first exposure; then goes.
class frame_fit final : public QObject {
public:
    explicit frame_fit(QWidget& fitted) : QObject(&fitted), window(fitted) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QWindow* shown = window.windowHandle();
        if (watched == &window && event->type() == QEvent::Show && shown != nullptr) {
            shown->installEventFilter(this);
        } else if (watched == shown && event->type() == QEvent::Expose && shown->isExposed()) {
            fit_frame(window);
            leave_room_for_a_panel(window);
            window.removeEventFilter(this);
            shown->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget& window;
};

}  // namespace

void fit_to_screen(QWidget& window, QSize wanted) {
    const QScreen* screen = window.screen();
    window.resize(screen == nullptr ? wanted : wanted.boundedTo(room_on(*screen)));
    new frame_fit(window);
}

}  // namespace quillthorn
