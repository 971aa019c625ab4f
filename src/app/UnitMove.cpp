/*
 * Builds an empty top-level window with only a title set.
 */
#include "app/UnitMove.h"

TFormMove* FormMove = nullptr;

TFormMove::TFormMove() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("Reorganizator node manager"));
}
