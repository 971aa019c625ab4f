/*
 * Builds a plain window holding only a label and an empty tree widget, with nothing connected to
 * either.
 */
#include "windows/main/UnitSettings.h"

#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

TFormSettings* FormSettings = nullptr;

TFormSettings::TFormSettings() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("FormSettings"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Settings"), this));
    layout->addWidget(new QTreeWidget(this));
}
