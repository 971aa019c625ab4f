#pragma once

class QWidget;

// SIGTERM and SIGINT close the window as the user's close does, so that what the window
// does on closing (the shut-down save) runs when the session ends.
void closeOnTermination(QWidget* window);
