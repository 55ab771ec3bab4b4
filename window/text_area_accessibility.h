#pragma once
// What screen readers get from the text areas (text_area). Needs a
// QApplication.
//
// - Each text area's accessible interface is an accessible_text_area: its
//   text is exactly what text_of and Copy give.
// - Each text area tells screen readers of every change of its content
//   through a text_change_announcer of its own.
// - The area's viewport, which the toolkit exposes as an unnamed child that
//   claims the area's focus, claims none.
// Other plain text areas keep the toolkit's own interface. Nothing of this
// costs anything until a screen reader is active.

namespace quillthorn {

// Gives every text_area, now and later, what is said above. Call once the
// QApplication exists; calling again does nothing.
//
// Example: install_text_area_accessibility(); build_main_window();
void install_text_area_accessibility();

}  // namespace quillthorn
