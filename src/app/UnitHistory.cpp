/*
 * Builds a top-level window holding the list the main window refills.
 */
#include "app/UnitHistory.h"

TFormHistory* FormHistory = nullptr;

TFormHistory::TFormHistory() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("История работы"));
    ListBoxH = new QListWidget(this);
}
