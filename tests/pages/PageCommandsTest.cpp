/*
 * Checks the page commands: cutting a saved page down to the part from a selection, breaking
 * script keywords, and finding links by their text. Pages are line lists whose characters hold the
 * page's bytes one per character. The cut therefore looks for the selection in the charset the
 * page declares.
 */
#include "pages/PageCommands.h"
#include "textfiles/Cp1251.h"

#include <gtest/gtest.h>

using namespace webpages;

TEST(PageCommands, cutKeepsThePageFromTheFirstLineHoldingTheSelection) {
    const QStringList page = {"<!-- DownloadPage=\"True\"-->", "<html><body>", "<p>one two", "<p>two three"};
    struct Case {
        QString selected;
        std::optional<QStringList> cut;
    };
    // The cut starts at the selection in the first line holding it and keeps every later line.
    // Matching is exact, so letter case and spaces must agree. A missing selection or an empty
    // page gives nullopt.
    const Case cases[] = {
        {"two", QStringList{"two", "<p>two three"}},
        {"two three", QStringList{"two three"}},
        {"<!--", page},
        {"Download", QStringList{"DownloadPage=\"True\"-->", "<html><body>", "<p>one two", "<p>two three"}},
        {"Two", std::nullopt},
        {"one  two", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(cutBeforeSelection(page, c.selected), c.cut) << c.selected.toStdString();
    EXPECT_EQ(cutBeforeSelection({"<p>Сайт"}, "Сайт"), QStringList{"Сайт"});
    EXPECT_EQ(cutBeforeSelection({}, "a"), std::nullopt);
}

TEST(PageCommands, cutFindsTheSelectionInTheCharsetThePageDeclares) {
    // The lines hold the page's bytes one character a byte.
    const auto page = [](const char* charset, const QByteArray& text) {
        // The declared meta tag is kept alone as the first line of the cut, ahead of the cut
        // selection line.
        return QStringList{"<!-- DownloadURL=\"http://h/\" -->", "<html><head><meta charset=\"" + QString(charset) + "\"></head>",
                           textfiles::decodeCp1251("<p>" + text + "</p>")};
    };
    const QString selected = QStringLiteral("ёжик");
    EXPECT_EQ(cutBeforeSelection(page("utf-8", selected.toUtf8()), selected),
              (QStringList{"<meta charset=\"utf-8\">", textfiles::decodeCp1251(selected.toUtf8() + "</p>")}));
    EXPECT_EQ(cutBeforeSelection(page("windows-1251", textfiles::encodeCp1251(selected)), selected),
              (QStringList{"<meta charset=\"windows-1251\">", selected + "</p>"}));
    // A declaration that stays is not repeated.
    EXPECT_EQ(cutBeforeSelection({"<p>x <meta charset=\"utf-8\">"}, "x"), QStringList{"x <meta charset=\"utf-8\">"});
    // A page that declares nothing is windows-1251, as every page file the program writes.
    EXPECT_EQ(cutBeforeSelection({"<p>" + selected}, selected), QStringList{selected});
    // Bytes in windows-1251 under a utf-8 declaration don't match, so nothing is cut.
    EXPECT_EQ(cutBeforeSelection(page("utf-8", textfiles::encodeCp1251(selected)), selected), std::nullopt);
}

TEST(PageCommands, keywordsBreakAfterTheirFirstCharacterEveryTime) {
    struct Case {
        QString line;
        QString broken;
    };
    // onclick, onmousedown, onmouseover, onmouseout, script, function, style and JavaScript get a
    // # after their first letter, matched only in the case listed. Text already broken is left
    // alone. Where two keywords overlap only one is broken, as functionclick shows.
    const Case cases[] = {
        {"onclick=onclick()", "o#nclick=o#nclick()"},
        {"<a onmousedown=x onmouseover=y onmouseout=z>", "<a o#nmousedown=x o#nmouseover=y o#nmouseout=z>"},
        {"<script>function f(){}</script>", "<s#cript>f#unction f(){}</s#cript>"},
        {"<p style='a'>JavaScript", "<p s#tyle='a'>J#avaScript"},
        {"javascript Style SCRIPT OnClick", "javas#cript Style SCRIPT OnClick"},
        {"stylestylestyle", "s#tyles#tyles#tyle"},
        {"functionclick() function", "functio#nclick() f#unction"},
        {"functiononmouseout", "f#unctiono#nmouseout"},
        {"o#nclick", "o#nclick"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(neutraliseKeywords(c.line), c.broken) << c.line.toStdString();
    // nullopt when no line changes.
    EXPECT_EQ(withKeywordsNeutralised({"<p>plain", "text"}), std::nullopt);
    EXPECT_EQ(withKeywordsNeutralised({"<p>plain", "<script>"}), (QStringList{"<p>plain", "<s#cript>"}));
}

TEST(PageCommands, linksShowingTheSelectionAreFoundAndNumbered) {
    const QStringList texts = {"Home", "News of the day", "Old news", "News"};
    // The indexes are those of texts containing the selection, matched case-sensitively.
    // numberedLinkText joins the text, N and the number.
    EXPECT_EQ(linksShowing(texts, "News"), (QList<qsizetype>{1, 3}));
    EXPECT_EQ(linksShowing(texts, "Home"), (QList<qsizetype>{0}));
    EXPECT_EQ(linksShowing(texts, "home"), QList<qsizetype>{});
    EXPECT_EQ(numberedLinkText("News", 2), QStringLiteral("NewsN2"));
}
