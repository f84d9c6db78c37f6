#pragma once

class QWidget;

// How our windows come and go: centred on the primary screen when they first
// open, closed with Escape or Ctrl+W like any desktop window.
namespace WindowPlacement {

void centre(QWidget& window);
void closeWithKeys(QWidget& window);

} // namespace WindowPlacement
