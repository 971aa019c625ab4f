#pragma once
// What independent programs make of RTF we write: unrtf's HTML and the paragraphs of the ODF
// file LibreOffice converts it to.

#include "support/TestFolders.h"

#include <QMap>
#include <QString>
#include <QStringList>

// unrtf --html of the file, with its numeric entities decoded.
QString unrtfHtml(const QString& file);

// Converts folder/name with LibreOffice; the .odt file's path, or empty when that failed.
QString convertToOdt(const TestFolder& folder, const QString& name);

// Lengths of the ODF file in twips ("1in", "2.54cm", "12pt"); -99999 for anything else.
int odfTwips(const QString& length);

struct OdfParagraph {
    QMap<QString, QString> properties;  // fo:text-align, fo:margin-left, ...
    QStringList tabs;                   // "position type"
    bool inList = false;
};

// The paragraphs of content.xml by their text, with their automatic style's properties.
QMap<QString, OdfParagraph> odfParagraphs(const QByteArray& content);
