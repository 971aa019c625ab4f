/*
 * Reads values out of a page's leading comment lines, folding only ASCII letters for comparison.
 */
#include "web/pages/PageHeader.h"

QString asciiLower(const QString& text) {
    QString out = text;
    for (QChar& ch : out) {
        // Only A to Z shift by 32, so 'Q' becomes 'q' while letters outside ASCII stay as they
        // are.
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) ch = QChar(ch.unicode() + 32);
    }
    return out;
}

std::optional<QString> findKomand(const QStringList& lines, const QString& key) {
    const QString k = asciiLower(key);
    for (const QString& line : lines) {
        QString s = asciiLower(line);
        // The first line starting with "<html>" is still examined; the search stops after it.
        const bool last = s.startsWith(QLatin1String("<html>"));
        if (s.startsWith(QLatin1String("<!--"))) {
            s = s.mid(4).trimmed();
            if (s.startsWith(k)) {
                // The key and the one character after it (normally "=") go.
                s = s.mid(k.size() + 1);
                if (s.startsWith(QLatin1Char('"'))) s.remove(0, 1);
                // Four characters go with "-->". For title="abc"--> the result is abc, since the
                // closing quote goes with them; a quote followed by a blank is chopped after the
                // trim below.
                if (s.endsWith(QLatin1String("-->"))) s.chop(4);
                s = s.trimmed();
                if (s.endsWith(QLatin1Char('"'))) s.chop(1);
                return s;
            }
        }
        if (last) break;
    }
    return std::nullopt;
}
