#pragma once

class QWidget;

// SIGTERM and SIGINT close the window as the user's close does, so that what the window
// does on closing (the shut-down save) runs when the session ends. catchTermination() is
// called first thing, so a signal that comes while the windows are being made waits for
// closeOnTermination() instead of ending the program unsaved.
void catchTermination();
void closeOnTermination(QWidget* window);
