// The web panel's page commands and the link window's filters take pages and links from
// anywhere. Property: no crash; breaking keywords leaves none to break; a cut page that declares
// no charset begins with the selection; the link list is sorted, listed once and free of mail links and stop prefixes.

#include "Expect.h"

#include "pages/LinkHarvest.h"
#include "pages/PageCommands.h"
#include "pages/PageHeader.h"
#include "pages/PageMerge.h"
#include "textfiles/TextList.h"

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QStringList lines = textfiles::parseTextList(QByteArrayView(data, static_cast<qsizetype>(size)));

    if (const std::optional<QStringList> broken = webpages::withKeywordsNeutralised(lines)) {
        expect(broken->size() == lines.size());
        expect(!webpages::withKeywordsNeutralised(*broken).has_value());
    }

    const QString line = lines.value(lines.size() / 2);
    const QString selected = line.mid(line.size() / 3, 5);
    if (!selected.isEmpty()) {
        // A page in another charset is searched for the selection as that charset writes it.
        const std::optional<QStringList> cut = webpages::cutBeforeSelection(lines, selected);
        if (webpages::declaredCharset(lines).isEmpty()) {
            expect(cut.has_value() && cut->first().startsWith(selected));
            expect(lines.mid(lines.size() - cut->size()).mid(1) == cut->mid(1));
        }
    }

    // The first lines are the stop list, up to an empty line; the rest are links.
    const qsizetype split = std::max<qsizetype>(0, lines.indexOf(QString()));
    const QStringList stop = lines.mid(0, split);
    const QStringList listed = webpages::harvestLinks(lines.mid(split), stop);
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const QString& link = listed[i];
        expect(!link.isEmpty() && link.left(6).toLower() != QStringLiteral("mailto"));
        if (i > 0) expect(listed[i - 1] != link);
        for (const QString& entry : stop)
            if (!webpages::trimBlanks(entry).isEmpty()) expect(!link.startsWith(entry));
    }
    for (const QString& link : listed) {
        const QString name = webpages::harvestPageName(link, 12345);
        for (const QChar ch : name) expect(ch.unicode() >= 0x20 && !QStringLiteral("%.:/\\*?\"<>|").contains(ch));
    }
    return 0;
}
