#pragma once
// What screen readers get from the text areas. Needs a QApplication.
//
// The toolkit's own accessible text area reads the document, in which each
// soft break is a line break, and tells screen readers of an edit in
// document positions; and when the area shows another document (Translate,
// Clear, and undo or redo across them) it tells them nothing at all. Here
// each text area gets an interface of its own instead:
// - its text is the text without soft breaks, exactly what text_of and Copy
//   give, and every offset it takes or reports counts that text; lines are
//   the lines as drawn (a soft break ends one as a wrap does), paragraphs
//   and sentences run across soft breaks as the text does;
// - every change of its content, in place or by showing another document,
//   reaches screen readers as the text removed and the text inserted, then
//   the caret, in those offsets, as the toolkit sends them for typing;
// - its description says how much it holds ("Empty", "30 characters"), and
//   changes when it shows another document;
// - the area's viewport, which the toolkit exposes as an unnamed child that
//   claims the area's focus, claims none.
// Nothing of this costs anything until a screen reader is active.

namespace quillthorn {

// Gives every text area made by create_text_area, now and later, the
// interface above. Call once the QApplication exists; calling again does
// nothing.
//
// Example: install_text_area_accessibility(); build_main_window();
void install_text_area_accessibility();

}  // namespace quillthorn
