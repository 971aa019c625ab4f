/*
 * Builds a project of RTF, plain-text and HTML notes under a tree, opens the export window and
 * exports by clicking its button. Each test then inspects the written site folder, the project
 * files, the dialog messages and the launcher's record. checkSiteWithOutsideTools and
 * pageHoldsText pass the pages to a Python helper script and to iconv and linkchecker through the
 * shell, so an export must run before either is called.
 */
#include "WebWindows.h"

#include "pages/HtmlExport.h"
#include "textfiles/Cp1251.h"
#include "textfiles/TextList.h"
#include "windows/web/UnitHTML.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Encodes text as windows-1251 bytes through the project's own encoder.
QByteArray cp1251(const QString& text) { return textfiles::encodeCp1251(text); }

// An RTF note whose paragraphs are the lines; characters windows-1251 lacks go as \u escapes.
QByteArray rtfNote(const QStringList& lines) {
    // Each character is encoded alone, so the escape chosen depends only on that character.
    QByteArray body;
    for (const QString& line : lines) {
        for (const QChar ch : line) {
            const QByteArray byte = cp1251(QString(ch));
            if (byte == "?" && ch != QLatin1Char('?'))
                body += "\\u" + QByteArray::number(ch.unicode()) + "?";
            else if (static_cast<unsigned char>(byte[0]) >= 0x80)
                body += "\\'" + byte.toHex();
            else
                body += byte;
        }
        // Every line ends one RTF paragraph.
        body += "\\par\r\n";
    }
    // ansicpg1251 tells readers that the \' escapes are windows-1251 bytes.
    return "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n" + body + "}";
}

// The helper script is called with one of three modes below: links, text or read.
const QString kScript = QStringLiteral(LEDGROVE_SOURCE_DIR "/tests/windows/web/site_check.py");

// Each test gets a fresh project and export window from SetUp.
struct HtmlExportWindow : ::testing::Test {
    WebWindows web;
    RecordingLauncher launcher;
    QString project;

    void SetUp() override {
        // Tabs give the depth. Мой сайт and Мои сайт transliterate to the same name, so the second
        // becomes moi_sait_2.html, and the node index would clash with the site's index.html, so
        // it becomes index_2.html.
        const QString tree = QStringLiteral(
            "Menue\r\n\tРаздел один\r\n\t\tМой сайт\r\n\t\t\tГлубже\r\n\t\tМои сайт\r\n\tПустой\r\n\tСтраница\r\n"
            "\tСохранённая\r\n\tindex\r\n\tСнег\r\n");
        // Глубже is plain text under an .rtf name, and Пустой is an RTF with no text. The .htm and
        // .html notes must be copied byte for byte, and the first line of keywords prefills the
        // keyword field.
        project = web.project({
            {"Menue", cp1251(tree)},
            {"Раздел один.rtf", rtfNote({"Раздел один", "Текст раздела", "material/pic.gif"})},
            {"Мой сайт.rtf", rtfNote({"Первый сайт"})},
            {"Глубже.rtf", cp1251("Простой текст\r\nвторая строка\r\n")},
            {"Мои сайт.rtf", rtfNote({"Второй сайт"})},
            {"Пустой.rtf", "{\\rtf1\\ansi \\par}"},
            {"Страница.htm", cp1251("<html><body><p>Страница</p></body></html>\r\n")},
            {"Сохранённая.html", QByteArray("<html>\x98\xff</html>")},
            {"index.rtf", rtfNote({"Указатель"})},
            {"Снег.rtf", rtfNote({"Снег ☃ идёт", "и тает"})},
            {"keywords", "first phrase\r\nsecond phrase\r\n"},
        });
        web.open();
        web.windows.create(FormHTML);
        FormHTML->show();
    }

    // This is the default target shown in Edit1 when the window opens.
    QString site() const { return project + "html/"; }
    // Lists file names only, sorted, so folders such as material are left out.
    QStringList siteFiles() const { return QDir(site()).entryList(QDir::Files, QDir::Name); }
    void exportByClick() { QTest::mouseClick(FormHTML->Button1, Qt::LeftButton); }

    // Every page of the site through the outside readers: links, charset, decoding, note text.
    void checkSiteWithOutsideTools() {
        int code = -1;
        // The helper's links mode must exit 0 for all pages together; its output is shown on
        // failure.
        const QByteArray broken = runShell("python3 '" + kScript + "' links '" + site() + "' " + quoted(siteFiles()), &code);
        EXPECT_EQ(code, 0) << broken.toStdString();
        for (const QString& page : siteFiles()) {
            const QString path = site() + page;
            // Copied pages are not generated, so they carry no charset line and need not decode as
            // CP1251.
            if (page.endsWith(".htm") || page == QStringLiteral("Сохранённая.html") || page == QStringLiteral("stale.html")) continue;
            // Every generated page carries the charset line, and iconv must decode it from CP1251
            // without error.
            EXPECT_TRUE(textfiles::loadTextList(path).contains(webpages::kCharsetLine)) << page.toStdString();
            runShell("iconv -f CP1251 -t UTF-8 '" + path + "' > /dev/null", &code);
            EXPECT_EQ(code, 0) << page.toStdString();
        }
        if (haveProgram("linkchecker")) {
            // Started by root, linkchecker reads as another user: the temporary folder must let it in.
            QFile::setPermissions(web.ws.program.path(), QFile::permissions(web.ws.program.path()) | QFile::ReadGroup |
                                                             QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
            // A private home keeps linkchecker's configuration and data inside the temporary
            // folder.
            const QString home = web.ws.program.file("linkchecker-home");
            const QByteArray report = runShell("HOME='" + home + "' XDG_CONFIG_HOME='" + home + "' XDG_DATA_HOME='" + home +
                                                   "' linkchecker --no-status --no-warnings 'file://" + site() + "index.html'",
                                               &code);
            EXPECT_EQ(code, 0) << report.toStdString();
        } else {
            // A missing linkchecker fails the test rather than skipping the check.
            ADD_FAILURE() << "linkchecker is not installed (scripts/deps.sh)";
        }
    }

    bool pageHoldsText(const QString& page, const QString& text) {
        // The expected text goes through a UTF-8 file, not the command line, so quotes and markup
        // in it need no shell escaping. Exit code 0 means the page holds it.
        web.ws.program.write("expected.txt", text.toUtf8());
        int code = -1;
        runShell("python3 '" + kScript + "' text '" + site() + page + "' '" + web.ws.program.file("expected.txt") + "'", &code);
        return code == 0;
    }

    static QString quoted(const QStringList& names) {
        QStringList out;
        // Wraps each name in single quotes so Cyrillic names and spaces pass the shell as single
        // arguments.
        for (const QString& name : names) out.append("'" + name + "'");
        return out.join(' ');
    }
};

}  // namespace

TEST_F(HtmlExportWindow, opensCentredWithTheProjectsDefaults) {
    EXPECT_EQ(FormHTML->windowTitle(), "HTML project maker form");
    // The window is sized to Button2's bottom-right corner plus a 40-pixel margin.
    EXPECT_EQ(FormHTML->width(), FormHTML->Button2->geometry().right() + 1 + 40);
    EXPECT_EQ(FormHTML->height(), FormHTML->Button2->geometry().bottom() + 1 + 40);
    EXPECT_EQ(FormHTML->Edit1->text(), project + "html/");
    EXPECT_EQ(FormHTML->EditKey->text(), "first phrase");
    EXPECT_EQ(FormHTML->EditDes->text(), "");
    EXPECT_TRUE(FormHTML->CheckBox1->isChecked());
    EXPECT_TRUE(FormHTML->CheckBox2->isChecked());
    EXPECT_FALSE(FormHTML->Button3->isVisible());
    EXPECT_FALSE(FormHTML->Button4->isVisible());
}

// Closing without edits writes neither htmlkeywords nor description. After edits, both are written
// as windows-1251 lines ending in CRLF, the project's keywords file stays unchanged, and reopening
// shows the saved values.
TEST_F(HtmlExportWindow, closingKeepsTheExportsOwnKeywordsAndDescriptionApart) {
    const std::optional<QByteArray> keywords = web.read("keywords");
    ASSERT_TRUE(keywords) << "the project holds its search phrases";
    QTest::mouseClick(FormHTML->Button2, Qt::LeftButton);
    EXPECT_FALSE(FormHTML->isVisible());
    EXPECT_FALSE(web.read("htmlkeywords").has_value());
    EXPECT_FALSE(web.read("description").has_value());

    FormHTML->show();
    FormHTML->EditKey->setText("сад, огород");
    FormHTML->EditDes->setText("Мой сад");
    QTest::mouseClick(FormHTML->Button2, Qt::LeftButton);
    EXPECT_EQ(web.read("keywords"), keywords);
    EXPECT_EQ(web.read("htmlkeywords"), cp1251("сад, огород\r\n"));
    EXPECT_EQ(web.read("description"), cp1251("Мой сад\r\n"));

    FormHTML->show();
    EXPECT_EQ(FormHTML->EditKey->text(), "сад, огород");
    EXPECT_EQ(FormHTML->EditDes->text(), "Мой сад");
}

// A successful export hides the window, opens index.html exactly once and shows no message.
TEST_F(HtmlExportWindow, exportWritesALinkedSiteThatOutsideReadersAccept) {
    FormHTML->EditKey->setText("сад");
    exportByClick();
    EXPECT_FALSE(FormHTML->isVisible());
    EXPECT_TRUE(web.ws.dialogs.messages.isEmpty()) << web.ws.dialogs.messages.join('\n').toStdString();
    EXPECT_EQ(launcher.opened, QStringList{site() + "index.html"});
    EXPECT_EQ(siteFiles(), (QStringList{"_one_file.html", "glubze.html", "index.html", "index_2.html", "moi_sait.html",
                                        "moi_sait_2.html", "pustoi.html", "razdel_odin.html", "sneg.html",
                                        "Сохранённая.html", "Страница.htm"}));
    checkSiteWithOutsideTools();

    int code = -1;
    // cmp exits 0 only when the copy matches the project file byte for byte.
    for (const QString& copy : {QStringLiteral("Страница.htm"), QStringLiteral("Сохранённая.html")}) {
        runShell("cmp '" + project + copy + "' '" + site() + copy + "'", &code);
        EXPECT_EQ(code, 0) << copy.toStdString();
    }
    EXPECT_TRUE(pageHoldsText("sneg.html", "Снег ☃ идёт"));
    EXPECT_TRUE(pageHoldsText("glubze.html", "<p>вторая строка</p>"));
    // In the combined page a material/ line becomes a centred image, while the section's own page
    // keeps it as text.
    EXPECT_TRUE(pageHoldsText("_one_file.html", "<p align=\"center\"><img src=\"material/pic.gif\"></p>"));
    EXPECT_TRUE(pageHoldsText("razdel_odin.html", "<p>material/pic.gif</p>"));
    EXPECT_TRUE(pageHoldsText("moi_sait.html", "<META content=\"сад\" name=keywords>"));
    EXPECT_TRUE(pageHoldsText("moi_sait.html", "<!--#include file=\"f1.html\"-->"));
    const QStringList index = textfiles::loadTextList(site() + "index.html");
    // Each tree level indents by three &nbsp;, so depth 2 gets six. Pustoi and Sokhranennaya are
    // listed without a link.
    EXPECT_TRUE(index.contains("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<a href=\"moi_sait.html\">Мой сайт</a><br>"));
    EXPECT_TRUE(index.contains("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<a href=\"moi_sait_2.html\">Мои сайт</a><br>"));
    EXPECT_TRUE(index.contains("&nbsp;&nbsp;&nbsp;Пустой<br>"));
    EXPECT_TRUE(index.contains("&nbsp;&nbsp;&nbsp;Сохранённая<br>"));
    EXPECT_TRUE(index.contains("&nbsp;&nbsp;&nbsp;<a href=\"Страница.htm\">Страница</a><br>"));
    EXPECT_TRUE(index.contains("&nbsp;&nbsp;&nbsp;<a href=\"index_2.html\">index</a><br>"));
}

// The second export into the same folder has both boxes off: names stay untransliterated,
// f1.html's text goes right after </head>, stale.html is left alone, and the launcher is not
// opened again.
TEST_F(HtmlExportWindow, untransliteratedNamesAndTheUsersTopLinesInAReusedFolder) {
    exportByClick();
    web.ws.program.write("P/f1.html", "<div>top</div>\r\n");
    web.ws.program.write("P/html/stale.html", "<p>left alone</p>\r\n");
    FormHTML->show();
    FormHTML->CheckBox1->setChecked(false);
    FormHTML->CheckBox2->setChecked(false);
    exportByClick();
    EXPECT_EQ(launcher.opened.size(), 1);
    EXPECT_TRUE(siteFiles().contains("Мой сайт.html"));
    EXPECT_TRUE(siteFiles().contains("Мои сайт.html"));
    EXPECT_TRUE(siteFiles().contains("stale.html"));
    EXPECT_TRUE(pageHoldsText("Мой сайт.html", "</head>\r\n<div>top</div>\r\n<h2 align=\"center\">Первый сайт</h2>"));
    EXPECT_TRUE(pageHoldsText("index.html", "<a href=\"Мой сайт.html\">Мой сайт</a>"));
    checkSiteWithOutsideTools();
}

// The header edit has not yet been written to the project, and the export copies the page with the
// added UserKeywords line in front.
TEST_F(HtmlExportWindow, aPageHeaderEditedAndNotYetWrittenIsExportedAsShown) {
    web.click("Страница");
    triggerAction(FormHTMLKategory, "AddUserKeywordsClick");
    exportByClick();
    EXPECT_EQ(web.ws.program.read("P/html/Страница.htm"),
              "<!-- UserKeywords=\" \" -->\r\n" + cp1251("<html><body><p>Страница</p></body></html>\r\n"));
}

TEST_F(HtmlExportWindow, theProjectFolderIsRefusedAndNothingInItChanges) {
    const auto before = web.ws.program.snapshot();
    // Three spellings of the project folder (with a trailing slash, without one, and through
    // html/..) are each refused, and the window stays open.
    for (const QString& folder : {project, project.chopped(1), project + "html/.."}) {
        FormHTML->Edit1->setText(folder);
        exportByClick();
        EXPECT_TRUE(FormHTML->isVisible());
    }
    // A target of only spaces counts as empty and gets its own message; the project snapshot must
    // be unchanged after all four attempts.
    FormHTML->Edit1->setText("  ");
    exportByClick();
    EXPECT_EQ(web.ws.dialogs.messages, (QStringList{"The catalog is the project folder; please choose another",
                                                    "The catalog is the project folder; please choose another",
                                                    "The catalog is the project folder; please choose another",
                                                    "Please enter the catalog"}));
    EXPECT_EQ(web.ws.program.snapshot(), before);
    EXPECT_TRUE(launcher.opened.isEmpty());
}

// The target is an existing regular file, so no page can be written. The single message names the
// folder path and includes index.html.
TEST_F(HtmlExportWindow, pagesThatCannotBeWrittenAreNamedOnce) {
    web.ws.program.write("blocked", "a file");
    FormHTML->Edit1->setText(web.ws.program.file("blocked"));
    exportByClick();
    ASSERT_EQ(web.ws.dialogs.messages.size(), 1);
    EXPECT_TRUE(web.ws.dialogs.messages[0].startsWith("Could not write " + web.ws.program.file("blocked/")));
    EXPECT_TRUE(web.ws.dialogs.messages[0].contains("index.html"));
    EXPECT_TRUE(launcher.opened.isEmpty());
}

TEST_F(HtmlExportWindow, hiddenButtonsListTheFolderAndWriteTheSectionScripts) {
    // Button3 writes the project folder's listing to file_tree, including Menue and the notes.
    FormHTML->Button3->click();
    const QStringList entries = textfiles::loadTextList(web.ws.program.file("file_tree"));
    EXPECT_TRUE(entries.contains(project + "Мой сайт.rtf"));
    EXPECT_TRUE(entries.contains(project + "Menue"));
    // Button4 writes one script per section into the site folder: a clear line, then one make line
    // per note beneath it, at every depth, in tree order.
    FormHTML->Button4->click();
    EXPECT_EQ(textfiles::loadTextList(site() + "Раздел один.rtf"),
              (QStringList{"clear1cFile e:/1c/Раздел один.rtf", "Make1CFile " + project + "Мой сайт.rtf e:/1c/Раздел один.rtf",
                           "Make1CFile " + project + "Глубже.rtf e:/1c/Раздел один.rtf",
                           "Make1CFile " + project + "Мои сайт.rtf e:/1c/Раздел один.rtf"}));
    EXPECT_TRUE(textfiles::loadTextList(site() + "_ALL.rtf").contains("clear1cFile e:/1c/Снег.rtf"));
}

namespace {

// What Python's html.parser reads in an exported page.
struct ParsedPage {
    // Filled from the helper's read mode: start-tag names, text chunks, meta name to content, and
    // image sources.
    QStringList tags;
    QStringList texts;
    QJsonObject meta;
    QStringList images;
};

}  // namespace

// Note lines, keywords and description full of markup-like text must come back as plain text and
// attribute values. No script or b element appears, and every line is one text chunk.
TEST_F(HtmlExportWindow, noteTextAndKeywordsShowAsWrittenAndRunNothing) {
    const QStringList note = {"Snow <b>&amp;</b>", "if a<b and c>d then stop", "&amp; stays &amp;", "say \"hi\" & go",
                              "<script>alert(1)</script>", "material/a&b<c>\".gif"};
    web.ws.program.write("P/Снег.rtf", rtfNote(note));
    FormHTML->EditKey->setText("a \"quoted\" key & <b>");
    FormHTML->EditDes->setText("x\"><script>alert(2)</script>");
    exportByClick();
    const auto parsed = [this](const QString& page) {
        int code = -1;
        // The read mode prints the parsed page as JSON, and a non-zero exit fails the test.
        const QByteArray json = runShell("python3 '" + kScript + "' read '" + site() + page + "'", &code);
        EXPECT_EQ(code, 0) << page.toStdString();
        const QJsonObject read = QJsonDocument::fromJson(json).object();
        const auto strings = [&read](const char* key) {
            QStringList out;
            for (const QJsonValue& value : read.value(key).toArray()) out.append(value.toString());
            return out;
        };
        return ParsedPage{strings("tags"), strings("texts"), read.value("meta").toObject(), strings("images")};
    };
    const ParsedPage page = parsed("sneg.html");
    EXPECT_FALSE(page.tags.contains("script")) << page.tags.join(' ').toStdString();
    EXPECT_FALSE(page.tags.contains("b")) << page.tags.join(' ').toStdString();
    for (const QString& line : note) EXPECT_TRUE(page.texts.contains(line)) << line.toStdString();
    EXPECT_EQ(page.meta.value("keywords").toString(), FormHTML->EditKey->text());
    EXPECT_EQ(page.meta.value("description").toString(), FormHTML->EditDes->text());
    const ParsedPage oneFile = parsed("_one_file.html");
    EXPECT_FALSE(oneFile.tags.contains("script")) << oneFile.tags.join(' ').toStdString();
    // Only the first five lines are text in the combined page, because the sixth starts with
    // material/ and becomes an image.
    for (const QString& line : note.first(5)) EXPECT_TRUE(oneFile.texts.contains(line)) << line.toStdString();
    // The image source keeps & < > as written, but the quote is percent-encoded as %22.
    EXPECT_TRUE(oneFile.images.contains("material/a&b<c>%22.gif")) << oneFile.images.join('|').toStdString();
    checkSiteWithOutsideTools();
}
