/*
 * Converts between windows-1251 bytes and QString through the shared codepage table. Decoding maps
 * each byte to one QChar. Encoding and the two searches step one whole character at a time, so a
 * surrogate pair is judged, replaced or reported as a single unit.
 */
#include "textfiles/Cp1251.h"

#include <QSet>

#include "codepages/CodePages.h"

namespace textfiles {

using codepage::Page;

QString decodeCp1251(QByteArrayView bytes) {
    // There is exactly one QChar per byte, and the loop writes every slot, so no part of the
    // uninitialized buffer is left unset.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* p = out.data();
    for (const char ch : bytes) *p++ = QChar(static_cast<char16_t>(codepage::toUnicode(Page::Cp1251, static_cast<std::uint8_t>(ch))));
    return out;
}

namespace {

// The length of the character at `i`: 2 for a whole surrogate pair, else 1.
qsizetype characterLength(QStringView text, qsizetype i) {
    // A high surrogate that is last, or that is not followed by a low one, counts alone, so each
    // step is at least 1 and the loops always end.
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

// The character's byte; -1 when windows-1251 has none for it.
int cp1251Byte(QChar ch) { return ch.isSurrogate() ? -1 : codepage::fromUnicode(Page::Cp1251, ch.unicode()); }

}  // namespace

QByteArray encodeCp1251(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    // Stepping by characterLength treats a surrogate pair as one character, so "a😀" encodes to two
    // bytes, "a?", not three.
    for (qsizetype i = 0; i < text.size(); i += characterLength(text, i)) {
        const int b = cp1251Byte(text[i]);
        out.append(b >= 0 ? static_cast<char>(b) : '?');
    }
    return out;
}

QString fitCp1251(QStringView text) { return decodeCp1251(encodeCp1251(text)); }

QString firstCharacterOutsideCp1251(QStringView text) {
    for (qsizetype i = 0; i < text.size(); i += characterLength(text, i)) {
        if (cp1251Byte(text[i]) < 0) return text.mid(i, characterLength(text, i)).toString();
    }
    return {};
}

QStringList charactersOutsideCp1251(QStringView text) {
    QStringList found;
    QSet<QString> seen;
    for (qsizetype i = 0; i < text.size(); i += characterLength(text, i)) {
        // The set only filters out repeats, and the list keeps the order of first appearance, so a
        // missing character that occurs three times is listed once, where it first stood.
        if (cp1251Byte(text[i]) >= 0) continue;
        const QString character = text.mid(i, characterLength(text, i)).toString();
        if (!seen.contains(character)) {
            seen.insert(character);
            found.append(character);
        }
    }
    return found;
}

}  // namespace textfiles
