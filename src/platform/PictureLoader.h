#pragma once
// The picture loader: a picture file read by its extension, a registered picture unit's first
// (Graphics.h), then "bmp" by our bitmap reader from the offsets its headers give and "jpg" or
// "jpeg" by libjpeg, with the same limits as pictures in RTF.

#include <QImage>
#include <QString>

#include <stdexcept>

// The class library's error for a picture it cannot read.
class EInvalidGraphic : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file's picture; raises EInvalidGraphic for an unknown extension or unreadable bytes.
QImage loadPictureFile(const QString& fileName);
