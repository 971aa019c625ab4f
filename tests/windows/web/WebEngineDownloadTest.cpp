// The download manager against a loopback HTTP server, with the web engine's browsers.

#include "LoopbackServer.h"
#include "WebWindows.h"
#include "support/TestFolders.h"
#include "textfiles/Cp1251.h"
#include "webengine/WebEngineBrowser.h"
#include "windows/web/U_manager.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

namespace {

// This is the wait allowed for each page to be merged; only the 50 MB page and the slow
// single-slot run use longer waits.
constexpr int kPageTimeout = 30000;

// A port nothing listens on.
int refusedPort() {
    // Listening on the local host without a port makes the system choose a free one. The probe
    // closes when it goes out of scope, so connections to that port are refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

QByteArray downloadPage(const QString& url) {
    // These are the three header lines of a page marked for download. In a merged page the
    // DownloadPage line is gone, SearchWords and DownloadURL stay, and a time line follows them.
    return "<!-- DownloadPage=\"True\"-->\r\n<!-- SearchWords=\"w\"-->\r\n<!-- DownloadURL=\"" + url.toLatin1() + "\" -->\r\n";
}

struct Download {
    LoopbackServer server;
    WebWindows web;
    QString dir;

    Download() {
        useWebEngineBrowsers();
        // project returns the project folder, which test 460 uses to spell the full paths in the
        // queue.
        dir = web.project({{"Menue", "Menue\r\n\tNote\r\n"}});
    }
    ~Download() { setBrowserFactory(nullptr); }
    // Download page <name>.htm for the server's address `path`.
    void mark(const QString& name, const QString& address) const { web.ws.program.write("P/" + name + ".htm", downloadPage(address)); }
    void open() {
        web.open();
        web.windows.create(FormM);
        FormM->show();
        // B_PrepareClick fills the list box LB_files with the marked pages of the project.
        triggerAction(FormM, "B_PrepareClick");
    }
    // "missing" stands for an absent file, so comparisons need no optional.
    QByteArray read(const QString& name) const { return web.read(name).value_or("missing"); }
    bool merged(const QString& name) const {
        const QByteArray page = read(name + ".htm");
        // A page counts as merged once it exists and its DownloadPage line has gone; a page that
        // failed or was never reached keeps that line.
        return page != "missing" && !page.contains("DownloadPage");
    }
    // CheckBox1 to CheckBox3 switch the three slots on or off; several tests uncheck 2 and 3 to
    // run a single slot.
    QCheckBox* use(int n) const { return FormM->findChild<QCheckBox*>("CheckBox" + QString::number(n)); }
    QStringList queue() const { return listTexts(FormM->LB_files); }
};

// The page file's lines after the header run and the time line.
QStringList body(const QByteArray& page) {
    // Splitting on CR LF leaves an empty last item after the final line end, and every expected
    // body ends with "" for that reason.
    QStringList lines = textfiles::decodeCp1251(page).split("\r\n");
    while (!lines.isEmpty() && lines.first().startsWith("<!-- ")) lines.removeFirst();
    return lines;
}

}  // namespace

TEST(WebEngineDownload, threeSlotsLoadSideBySideAndMergeTheServedBytesWithAbsoluteLinks) {
    Download d;
    const QByteArray utf8Page = "<!DOCTYPE html>\n<html><head><title>one</title></head><body>\n"
                                "<a href=\"x\">x</a> <a href='../y'>y</a> <a href=/z>z</a> <a href=\"//other.example/w\">w</a>\n"
                                "<a href=\"#a\">a</a> <a href=\"mailto:a\">m</a> <a href=\"HTTP://X/\">X</a> <a href=\"?q\">q</a>\n"
                                "<a href=\"" + QStringLiteral("путь/файл.html").toUtf8() + "\">f</a>\n</body></html>\n";
    d.server.page("one.html", utf8Page);
    d.server.page("two.html", "<html><head><meta charset=\"windows-1251\"></head>\r\n<p>" + textfiles::encodeCp1251(u"Привет") + "\r\n");
    d.server.page("three.html", "<p>three <a href=\"t\">t</a>\r\n");
    d.server.page("moved.html", "<p><a href=\"n\">n</a>\r\n");
    // With hold=key the server keeps the response open until release(key), and open() counts the
    // requests still pending.
    d.mark("p1", d.server.url("/page/d/e/one.html?hold=a&charset=utf-8"));
    d.mark("p2", d.server.url("/page/two.html?hold=b"));
    d.mark("p3", d.server.url("/page/three.html?hold=c"));
    // The redirect moves p4 to /page/new/place/, and its relative link must resolve against that
    // final address.
    d.mark("p4", d.server.url("/redirect?to=/page/new/place/moved.html"));
    d.open();
    ASSERT_EQ(d.queue().size(), 4);
    triggerAction(FormM, "StartDownloadClick");
    // Each of the three slots holds one request, so one page stays in the queue.
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.server.open() == 3; }, kPageTimeout)) << d.server.open() << d.server.requests().join("|").toStdString();
    EXPECT_EQ(d.queue().size(), 1);
    for (const char* key : {"a", "b", "c"}) d.server.release(key);
    for (const char* name : {"p1", "p2", "p3", "p4"}) ASSERT_TRUE(QTest::qWaitFor([&] { return d.merged(name); }, kPageTimeout)) << name << d.web.ws.dialogs.messages.join("|").toStdString();

    // Every relative address in p1 resolves against this folder. For example "../y" becomes
    // /page/d/y, "/z" becomes the server root's /z, "//other.example/w" gains http:, and "?q"
    // attaches to one.html. Fragments, mailto and absolute addresses stay as written, and the
    // non-ASCII path is percent-encoded from UTF-8.
    const QString base = d.server.url("/page/d/e/");
    const QStringList p1 = textfiles::decodeCp1251(d.read("p1.htm")).split("\r\n");
    EXPECT_EQ(p1.mid(0, 2), (QStringList{"<!-- SearchWords=\"w\"-->", "<!-- DownloadURL=\"" + d.server.url("/page/d/e/one.html?hold=a&charset=utf-8") + "\" -->"}));
    EXPECT_TRUE(p1[2].startsWith("<!-- DataTime=\"")) << p1[2].toStdString();
    // A meta line naming UTF-8 is inserted after the doctype for a page served as utf-8.
    EXPECT_EQ(p1.mid(3), (QStringList{
                             "<!DOCTYPE html>",
                             "<meta charset=\"UTF-8\">",
                             "<html><head><title>one</title></head><body>",
                             "<a href=\"" + base + "x\">x</a> <a href='" + d.server.url("/page/d/y") + "'>y</a> <a href=" +
                                 d.server.url("/z") + ">z</a> <a href=\"http://other.example/w\">w</a>",
                             "<a href=\"#a\">a</a> <a href=\"mailto:a\">m</a> <a href=\"HTTP://X/\">X</a> <a href=\"" +
                                 d.server.url("/page/d/e/one.html?q") + "\">q</a>",
                             "<a href=\"" + base + "%D0%BF%D1%83%D1%82%D1%8C/%D1%84%D0%B0%D0%B9%D0%BB.html\">f</a>",
                             "</body></html>",
                             "",
                         }));
    // The slots are seen in their time lines.
    EXPECT_TRUE(textfiles::decodeCp1251(d.read("p2.htm")).split("\r\n")[2].startsWith("<!-- Date/Time= "));
    EXPECT_TRUE(textfiles::decodeCp1251(d.read("p3.htm")).split("\r\n")[2].startsWith("<!-- Date/Time= "));
    // p2 already declares windows-1251 in its own meta, so no line is added and its letters come
    // back unchanged when decoded as cp1251.
    EXPECT_EQ(body(d.read("p2.htm")), (QStringList{"<html><head><meta charset=\"windows-1251\"></head>", "<p>Привет", ""}));
    // p4 is served with no charset and declares none, so a windows-1252 meta line is put first.
    EXPECT_EQ(body(d.read("p4.htm")), (QStringList{"<meta charset=\"windows-1252\">", "<p><a href=\"" + d.server.url("/page/new/place/n") + "\">n</a>", ""}));

    // The end timer: once the queue is empty the tree gets the new pages, once, and the window closes.
    EXPECT_EQ(FormM->Timer1->interval(), 60000);
    FormM->Timer1->setInterval(50);
    FormM->Timer1->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FormM->isVisible(); }, 5000));
    QStringList texts;
    for (const QTreeWidgetItem* node : FormDiziv->Tree1->preorder()) texts.append(node->text(0));
    // Each merged page must be added to the tree exactly once.
    for (const char* name : {"p1", "p2", "p3", "p4"}) EXPECT_EQ(texts.count(name), 1) << name;
}

TEST(WebEngineDownload, errorsStopsAndAbortsLeaveThePageByteIdentical) {
    Download d;
    d.server.page("p.html", "<p>page\r\n");
    // The four failures are a 404, a refused connection, an aborted response and a 500 that
    // arrives after 300 ms. The three b pages load normally.
    d.mark("a1", d.server.url("/page/p.html?status=404"));
    d.mark("a2", "http://127.0.0.1:" + QString::number(refusedPort()) + "/p.html");
    d.mark("a3", d.server.url("/page/p.html?abort=1"));
    d.mark("b1", d.server.url("/page/p.html?status=500&delay=300"));
    d.mark("b2", d.server.url("/page/p.html"));
    d.mark("b3", d.server.url("/page/p.html"));
    d.mark("b4", d.server.url("/page/p.html"));
    d.open();
    // The snapshot is taken after open, so the prepared state is the one each failed page must
    // keep byte for byte.
    const QMap<QString, QByteArray> before = d.web.ws.program.snapshot();
    triggerAction(FormM, "StartDownloadClick");
    for (const char* name : {"b2", "b3", "b4"}) ASSERT_TRUE(QTest::qWaitFor([&] { return d.merged(name); }, kPageTimeout)) << name << d.web.ws.dialogs.messages.join("|").toStdString();
    // Waiting until no request is open ensures the slow 500 and the abort have finished before the
    // pages are compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.server.open() == 0; }, kPageTimeout));
    for (const char* name : {"a1.htm", "a2.htm", "a3.htm", "b1.htm"})
        EXPECT_EQ(d.read(name), before.value("P/" + QString(name))) << name;
    // The failures must also raise no dialog message.
    EXPECT_TRUE(d.web.ws.dialogs.messages.isEmpty()) << d.web.ws.dialogs.messages.join('|').toStdString();
}

TEST(WebEngineDownload, stoppedSlotIdlesAndLeavesItsPage) {
    Download d;
    d.server.page("p.html", "<p>page\r\n");
    d.mark("a1", d.server.url("/page/p.html?hold=a"));
    d.mark("a2", d.server.url("/page/p.html?hold=b"));
    d.mark("a3", d.server.url("/page/p.html?hold=c"));
    d.mark("a4", d.server.url("/page/p.html"));
    d.open();
    const QByteArray before = d.read("a1.htm");
    triggerAction(FormM, "StartDownloadClick");
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.server.open() == 3; }, kPageTimeout)) << d.server.open() << d.server.requests().join("|").toStdString();
    // Slot 2 stops after its page; slot 1 is stopped outright.
    QTest::mouseClick(d.use(2), Qt::LeftButton);
    QTest::mouseClick(FormM->findChild<QPushButton*>("ButtonStop1"), Qt::LeftButton);
    d.server.release("a");
    d.server.release("b");
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.merged("a2"); }, kPageTimeout));
    // The second of waiting shows that slot 1 writes nothing late.
    QTest::qWait(1000);
    EXPECT_EQ(d.read("a1.htm"), before);
    // a4 still waits, because slot 1 is stopped, slot 2 idles and slot 3 is held by c; releasing c
    // frees slot 3 to take it.
    EXPECT_EQ(d.queue().size(), 1);
    d.server.release("c");
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.merged("a4"); }, kPageTimeout));
    EXPECT_EQ(d.read("a1.htm"), before);
}

TEST(WebEngineDownload, scriptBoxesOfAServedPageNeverShowAndTheSlotGoesOn) {
    Download d;
    d.server.page("boxes.html", "<html><head><script>alert('a'); document.title = confirm('c') ? 'yes' : 'no';"
                                " prompt('p', 'x');</script></head><body onload=\"alert('load')\"><p>boxes</p></body></html>\r\n");
    d.server.page("p.html", "<p>page\r\n");
    d.mark("a1", d.server.url("/page/boxes.html"));
    d.mark("a2", d.server.url("/page/p.html"));
    d.open();
    // A box the page shows is recorded and closed, so that a failing run does not hang.
    QStringList shown;
    // Every 20 ms the timer records and rejects any visible top-level dialog. A script box that
    // did appear is then counted and cannot block the run.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&shown] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QDialog*>(window);
            if (!box || !box->isVisible()) continue;
            shown.append(box->windowTitle());
            box->reject();
        }
    });
    watch.start(20);
    // With one slot, a2 can only be merged after the boxes page has finished.
    d.use(2)->setChecked(false);
    d.use(3)->setChecked(false);
    triggerAction(FormM, "StartDownloadClick");
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.merged("a1") && d.merged("a2"); }, kPageTimeout));
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    // The merged file keeps the page's markup even though its scripts ran without showing a box.
    EXPECT_TRUE(textfiles::decodeCp1251(d.read("a1.htm")).contains("<p>boxes</p>"));
}

TEST(WebEngineDownload, oneStepMergesThreeOfSevenPages) {
    Download d;
    d.server.page("p.html", "<p>page\r\n");
    for (int n = 1; n <= 7; ++n) d.mark("p" + QString::number(n), d.server.url("/page/p.html"));
    d.open();
    // One step gives each of the three slots one page, unchecks the slots, and leaves the other
    // four pages queued and untouched.
    triggerAction(FormM, "OneStepClick");
    for (int n = 1; n <= 3; ++n) ASSERT_TRUE(QTest::qWaitFor([&] { return d.merged("p" + QString::number(n)); }, kPageTimeout)) << n;
    QTest::qWait(1000);
    EXPECT_EQ(d.queue().size(), 4);
    for (int n = 1; n <= 3; ++n) EXPECT_FALSE(d.use(n)->isChecked());
    for (int n = 4; n <= 7; ++n) EXPECT_FALSE(d.merged("p" + QString::number(n)));
}

TEST(WebEngineDownload, fiftyMegabytePageMergesWholeWhileItsBarMoves) {
    Download d;
    // Text the engine keeps as one node, so that it lays out quickly.
    QByteArray page = "<html><body><script type=\"text/plain\">\n";
    const QByteArray line = "<p>a line of the long page with a link <a href=\"x/y.html\">y</a></p>\n";
    while (page.size() < 50 * 1000 * 1000) page += line;
    page += "</script></body></html>\n";
    d.server.page("big.html", page);
    d.mark("big", d.server.url("/page/big.html?charset=utf-8"));
    d.open();
    QList<int> values;
    // Recording every value of the bar lets the test check that it showed some value strictly
    // between 0 and 100 during the load.
    QObject::connect(FormM->findChild<QProgressBar*>("ProgressBar1"), &QProgressBar::valueChanged, [&values](int v) { values.append(v); });
    triggerAction(FormM, "OneStepClick");
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.merged("big"); }, 120000));
    EXPECT_TRUE(std::any_of(values.begin(), values.end(), [](int v) { return v > 0 && v < 100; })) << values.size();
    const QStringList merged = body(d.read("big.htm"));
    const QStringList served = QString::fromLatin1(page).split('\n');
    // The served page uses LF line ends and the merged file is split on CR LF. The sizes match,
    // one extra for the meta line, only if every LF was written as CR LF.
    ASSERT_EQ(merged.size(), served.size() + 1);
    EXPECT_EQ(merged[0], QStringLiteral("<meta charset=\"UTF-8\">"));
    const QString rewritten = QString::fromLatin1(line).trimmed().replace("x/y.html", d.server.url("/page/x/y.html"));
    // The relative link is rewritten on every copy of the line, even inside the script text.
    EXPECT_EQ(merged.count(rewritten), served.count(QString::fromLatin1(line).trimmed()));
    EXPECT_EQ(merged.last(), QString());
}

TEST(WebEngineDownload, eachPageIsAskedForOnceAndAnEmptyAnswerOrALocalAddressChangesNothing) {
    Download d;
    // Pages that differ with every answer; the large one is shown from the program's own address.
    QByteArray large = "<html><body>\r\n";
    while (large.size() < 3 * 1024 * 1024) large += "<p>a line of the large page</p>\r\n";
    d.server.page("small.html", "<html><body><p>small</p>\r\n");
    d.server.page("large.html", large);
    d.server.page("empty.html", "");
    d.mark("p1", d.server.url("/page/small.html?vary=1&charset=utf-8"));
    d.mark("p2", d.server.url("/page/large.html?vary=1&charset=utf-8"));
    // Downloaded before and marked again; the server now answers 200 with nothing.
    const QByteArray downloadedBefore =
        downloadPage(d.server.url("/page/empty.html")) + "<!-- DataTime=\"1.1.2026/9:00:00\" -->\r\n<p>old body\r\n";
    d.web.ws.program.write("P/p3.htm", downloadedBefore);
    // A file path and a bare fragment cannot be fetched. Preparing appends the error line to these
    // pages and leaves them out of the queue, while p6 is a plain page without vary.
    d.mark("p4", "/home/someone/page.html");
    d.mark("p5", "#top");
    d.mark("p6", d.server.url("/page/small.html"));
    d.open();
    // The queue holds full paths in project order, skipping p4 and p5.
    EXPECT_EQ(d.queue(), (QStringList{d.dir + "p1.htm", d.dir + "p2.htm", d.dir + "p3.htm", d.dir + "p6.htm"}));
    const QByteArray local = "\r\n<h1>Error. This file is lokal</h1>\r\n";
    EXPECT_TRUE(d.read("p4.htm").endsWith(local)) << d.read("p4.htm").toStdString();
    EXPECT_TRUE(d.read("p5.htm").endsWith(local)) << d.read("p5.htm").toStdString();

    // One slot takes the pages in turn, so p3 is done once p6 is merged.
    d.use(2)->setChecked(false);
    d.use(3)->setChecked(false);
    triggerAction(FormM, "StartDownloadClick");
    // The wait is longer here because one slot loads all four pages, the 3 MB page among them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.merged("p6"); }, 60000)) << d.web.ws.dialogs.messages.join("|").toStdString();
    QTest::qWait(500);
    EXPECT_TRUE(d.web.ws.dialogs.messages.isEmpty()) << d.web.ws.dialogs.messages.join('|').toStdString();
    const QStringList asked = d.server.requests();
    // The view must not fetch again, so each address reaches the server exactly once.
    for (const char* path : {"/page/small.html?vary=1&charset=utf-8", "/page/large.html?vary=1&charset=utf-8", "/page/empty.html"})
        EXPECT_EQ(asked.count(path), 1) << path << " " << asked.join('|').toStdString();
    // Each page holds the one answer its slot was given: the first and second of the server.
    EXPECT_EQ(body(d.read("p1.htm")), (QStringList{"<meta charset=\"UTF-8\">", "<html><body><p>small</p>", "<p>answer 1</p>", ""}));
    const QStringList p2 = body(d.read("p2.htm"));
    ASSERT_GE(p2.size(), 3);
    // Rejoined with CR LF, the lines after the meta line equal the served bytes plus the answer
    // line.
    EXPECT_EQ(p2.mid(1).join("\r\n").toLatin1(), large + "<p>answer 2</p>\r\n");
    // A 200 with an empty body leaves the previously downloaded page byte for byte as it was.
    EXPECT_EQ(d.read("p3.htm"), downloadedBefore);
    EXPECT_TRUE(d.read("p4.htm").endsWith(local));
    // The error line appears only once, so the download did not add it a second time.
    EXPECT_EQ(d.read("p4.htm").count("lokal"), 1);
}

TEST(WebEngineDownload, threeHangingPagesLeaveThePagesBehindThemFetchedAndMerged) {
    Download d;
    // Each hangs a view twice over: a script that never ends, and a picture whose server never
    // answers, so that the view's load never completes. Their bytes come whole at once.
    d.server.page("hang.html", "<html><head><script>while (true) {}</script></head><body>\r\n"
                               "<img src=\"/page/p.html?hold=never\">hanging</body></html>\r\n");
    d.server.page("p.html", "<p>page\r\n");
    // The n parameter gives each hanging page its own address.
    for (const char* name : {"h1", "h2", "h3"}) d.mark(name, d.server.url("/page/hang.html?charset=utf-8&n=" + QString(name)));
    for (const char* name : {"p4", "p5", "p6", "p7"}) d.mark(name, d.server.url("/page/p.html"));
    d.open();
    triggerAction(FormM, "StartDownloadClick");
    for (const char* name : {"h1", "h2", "h3", "p4", "p5", "p6", "p7"})
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.merged(name); }, kPageTimeout)) << name << d.web.ws.dialogs.messages.join("|").toStdString();
    // All seven pages are merged and the queue is empty, so no slot stayed stuck on a hanging
    // view.
    EXPECT_TRUE(d.queue().isEmpty());
    EXPECT_TRUE(textfiles::decodeCp1251(d.read("h1.htm")).contains("<script>while (true) {}</script>"));
    // p7 is served with no charset, so a windows-1252 meta line is put first.
    EXPECT_EQ(body(d.read("p7.htm")), (QStringList{"<meta charset=\"windows-1252\">", "<p>page", ""}));
    EXPECT_TRUE(d.web.ws.dialogs.messages.isEmpty()) << d.web.ws.dialogs.messages.join('|').toStdString();
}
