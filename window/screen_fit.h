#pragma once
// The window's first size and place on its screen. Needs a QApplication.

#include <QSize>
#include <QWidget>

namespace quillthorn {

// Gives the top-level `window` its first size, `wanted`, or as much of it as
// the available area of its screen holds (what panels leave of the screen),
// so that at a large scale factor or on a small screen no part of it is
// beyond the screen's edge. Once the window is first shown and its frame is
// known (the title bar and borders that a window manager or the system adds),
// it is made smaller still where the frame would not fit, and moved where
// needed so that the frame lies within that area. Where the system does not
// tell where the panels are (a Wayland compositor tells a client nothing of
// them), room for a panel of up to 48 pixels is left at the bottom and at the
// side. Later sizes are the user's. Call before the window is first shown.
//
// Example: fit_to_screen(*root, QSize(700, 600)); root->show();
//          // at scale factor 2 on a 1920x1080 screen (960x540 available),
//          // under a frame 18 pixels taller than the window: 700x522, the
//          // frame at the screen's top edge; on Wayland on a 1024x600 screen,
//          // under a frame 30 pixels taller: 700x522
void fit_to_screen(QWidget& window, QSize wanted);

}  // namespace quillthorn
