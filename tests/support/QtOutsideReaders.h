/*
 * Thin overloads that let Qt widget tests call the outside RTF and ODF readers with QString,
 * TestFolder and QByteArray, converting each argument to its std counterpart and the result back.
 */
#pragma once
// The outside readers on Qt's strings and test folders, for the widgets' tests.

#include "support/OutsideReaders.h"
#include "support/TestFolders.h"

inline QString unrtfHtml(const QString& file) { return QString::fromStdString(unrtfHtml(file.toStdString())); }

inline QString convertToOdt(const TestFolder& folder, const QString& name) {
    return QString::fromStdString(convertToOdt(folder.path().toStdString(), name.toStdString()));
}

// The std::string_view is built over the array's own bytes with an explicit length, so embedded
// zero bytes are kept; it is only used during the call, while the array is alive.
inline OdfParagraphs odfParagraphs(const QByteArray& content) { return odfParagraphs(std::string_view(content.constData(), static_cast<std::size_t>(content.size()))); }
inline std::vector<OdfBullet> odfBullets(const QByteArray& xml) { return odfBullets(std::string_view(xml.constData(), static_cast<std::size_t>(xml.size()))); }
