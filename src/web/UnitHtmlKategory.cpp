/*
 * Defines the TFormHTMLKategory window's global pointer and its plain top-level constructor.
 */
#include "web/UnitHtmlKategory.h"

TFormHTMLKategory* FormHTMLKategory = nullptr;

TFormHTMLKategory::TFormHTMLKategory() : QWidget(nullptr, Qt::Window) {
}
