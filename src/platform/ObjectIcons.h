#pragma once
// The pictures embedded objects show: a file's icon by its kind, as the desktop's icon theme
// draws it (a plain page when the theme has none), with a label under it; encoded as the PNG
// picture an object group carries as its result.

#include "rtf/RtfDocument.h"

#include <QImage>
#include <QString>

// The icon of a file of this name (by its kind, not its content) with `label` under it.
QImage fileIcon(const QString& fileName, const QString& label);
// The icon of an object's class (a package), labelled with its type name.
QImage classIcon(const QString& label);
// The picture as PNG with its size in pixels and twips.
rtf::Picture iconPicture(const QImage& image);
