#pragma once
// What screen readers get from the main window itself: a window, announced
// with its title, and the notices through which the program tells them of a
// change that happened away from the focus. Needs a QApplication.
//
// A screen reader speaks the changes of the object that has the focus, and
// keeps quiet about the rest: after Translate or Clear, pressed on its
// button, the focus stays on the button and the areas change unheard. The
// toolkit in use (Qt 6.4) has no announcement event, and on AT-SPI it sends
// a changed name or description without its text, which Orca cannot speak.
// What Orca does speak, wherever the focus is, is a notification that shows;
// so each window has one, an accessible object with no widget and nothing
// drawn, a child of the window, and announce shows it with the text to say.

#include <QString>
#include <QWidget>

namespace quillthorn {

// Makes `window` a window to screen readers (a plain top-level widget is a
// "filler"), with a notice of its own for announce. Call once per window,
// before it is shown.
//
// Example: install_window_accessibility(*root); root->show();
void install_window_accessibility(QWidget& window);

// Tells screen readers `text` at once, wherever the focus is, as a
// notification of `window` (Orca says "notification" and the text). Does
// nothing while no screen reader is active, or for a window that was not
// given its notice.
//
// Example: announce(*root, u"Early Modern English text: 30 characters"_s);
void announce(QWidget& window, const QString& text);

}  // namespace quillthorn
