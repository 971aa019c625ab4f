// The editor window on its own: save flows, Execute selection, links, pictures, printing,
// dropped files, the status bar and the format bar, through its real controls where a user
// works them.

#include "EditorFixture.h"

#include "components/LgSpin.h"
#include "platform/ExceptionGuard.h"
#include "windows/editor/ParaFmt.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QStatusTipEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

using Answer = Dialogs::Answer;

// Each case starts from a fresh fixture and a fresh folder, so one case's file or answers cannot
// leak into the next. The save box is always fed the same target, and only an existing file brings
// up the overwrite question, whose answer comes from the case's queue.
TEST(EditorSave, untitledTextAsksForANameAndAnExistingOneForOverwrite) {
    // The case gives the answers queued for the overwrite question and whether FileSave is
    // expected to report success.
    struct Case {
        const char* name;
        bool existing;
        std::deque<Answer> overwrite;
        bool saved;
    };
    const Case cases[] = {
        {"new name", false, {}, true},
        {"existing, Yes", true, {Answer::Yes}, true},
        {"existing, No", true, {Answer::No}, false},
        {"existing, Cancel", true, {Answer::Cancel}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture editor;
        const QString target = editor.folder.file("chosen.txt");
        // The old file is written before any typing, so the existing cases have bytes that a
        // refused save must leave untouched.
        if (c.existing) editor.folder.write("chosen.txt", "old\r\n");
        editor.type("new");
        // The save box takes its answer from this queue, so the untitled note gets this name
        // without a real dialog.
        editor.dialogs.saveFiles = {target};
        editor.dialogs.choices = c.overwrite;
        EXPECT_EQ(editor.form->FileSave(), c.saved);
        // There are three outcomes: a save writes exactly the typed bytes, with no line break
        // added; a refused overwrite keeps the old bytes; a refused new name creates no file at
        // all.
        EXPECT_EQ(editor.folder.read("chosen.txt"), c.saved ? std::optional<QByteArray>("new")
                                                            : (c.existing ? std::optional<QByteArray>("old\r\n") : std::nullopt));
        // The question quotes the full target path and is asked only when the file already exists.
        EXPECT_EQ(editor.dialogs.confirmations, c.existing ? QStringList{"OK to overwrite " + target} : QStringList{});
        EXPECT_EQ(editor.panel(1), c.saved ? "" : "Modified");
        // The window takes the new name only after a successful write; any refusal keeps it
        // "Untitled".
        EXPECT_EQ(editor.form->EditFileName(), c.saved ? target : "Untitled");
    }
}

// An emptied note is saved as an empty document of its kind, and reads back empty.
TEST(EditorSave, emptiedTextIsSavedEmpty) {
    struct Case {
        const char* file;
        QByteArray before;
    };
    // Both a plain text file and an RTF file with bold text are tried, since each kind has its own
    // empty form.
    const Case cases[] = {{"note.txt", "keep\r\n"}, {"note.rtf", "{\\rtf1\\ansi {\\b keep}\\par}"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EditorFixture editor;
        editor.folder.write(c.file, c.before);
        // Opening from disk gives the note a file name, so FileSave below writes straight back to
        // it without the save box.
        editor.form->PerformFileOpen(editor.folder.file(c.file));
        editor.form->Editor->selectAll();
        QTest::keyClick(editor.form->Editor, Qt::Key_Delete);
        EXPECT_EQ(editor.panel(1), "Modified");
        EXPECT_TRUE(editor.form->FileSave());
        EXPECT_EQ(editor.panel(1), "");
        // A missing file reads as "<missing>" rather than as empty bytes, so it fails both checks
        // below instead of passing the .txt one.
        const QByteArray saved = editor.folder.read(c.file).value_or("<missing>");
        if (QByteArray(c.file).endsWith(".txt"))
            EXPECT_EQ(saved, "");
        else
            EXPECT_TRUE(saved.startsWith("{\\rtf1") && saved.trimmed().endsWith("}") && !saved.contains("keep")) << saved.toStdString();
        editor.form->PerformFileOpen(editor.folder.file(c.file));
        // Reading back, the emptied note must have no lines at all, not one empty line.
        EXPECT_EQ(editor.form->Editor->Lines.Count(), 0);
        EXPECT_EQ(editor.form->Editor->Lines.Text(), "");
    }
}

TEST(EditorSave, closeQuestionAnswers) {
    struct Case {
        const char* name;
        std::deque<Answer> answers;
        // Names are given without extension; the loop below turns each into <folder>/<name>.txt,
        // so the Yes case writes x.txt.
        QStringList saveFiles;
        bool closes;
        bool written;
    };
    const Case cases[] = {
        {"Cancel keeps it open", {Answer::Cancel}, {}, false, false},
        {"No closes without saving", {Answer::No}, {}, true, false},
        {"Yes saves and closes", {Answer::Yes}, {"x"}, true, true},
        // Yes opens the save box for an untitled text; cancelling it is cancelling the close.
        {"Yes then no name keeps it open", {Answer::Yes}, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture editor;
        editor.type("text");
        editor.dialogs.choices = c.answers;
        for (const QString& name : c.saveFiles) editor.dialogs.saveFiles.push_back(editor.folder.file(name + ".txt"));
        editor.form->close();
        // Exactly one question is asked in every case, including the case where the save box then
        // gets no name.
        EXPECT_EQ(editor.dialogs.confirmations, QStringList{"Save changes to Untitled?"});
        EXPECT_EQ(editor.form->isVisible(), !c.closes);
        // Only x.txt is ever offered, so its presence shows whether Yes led to a real write.
        EXPECT_EQ(editor.folder.read("x.txt").has_value(), c.written);
        // A refused text is given up: nothing saves it later.
        EXPECT_EQ(editor.panel(1), c.closes ? "" : "Modified");
    }
}

// Cancel aborts the New command with SilentAbort, which the test expects to come out of trigger.
// The text survives; No then clears it.
TEST(EditorSave, newAsksTheSaveQuestionToo) {
    EditorFixture editor;
    editor.type("text");
    editor.dialogs.choices = {Answer::Cancel};
    EXPECT_THROW(editor.form->FileNewCmd->trigger(), SilentAbort);
    EXPECT_EQ(editor.dialogs.confirmations, QStringList{"Save changes to Untitled?"});
    // The typed text reads back with a CRLF line end, as Lines.Text always reports here.
    EXPECT_EQ(editor.form->Editor->Lines.Text(), "text\r\n");
    editor.dialogs.choices = {Answer::No};
    editor.form->FileNewCmd->trigger();
    EXPECT_EQ(editor.form->Editor->Lines.Count(), 0);
    // After No the new note counts as unmodified, so the Modified panel is cleared.
    EXPECT_EQ(editor.panel(1), "");
}

TEST(EditorSave, droppedFilesLoadOnlyTheFirst) {
    EditorFixture editor;
    editor.folder.write("first.txt", "first\r\n");
    editor.folder.write("second.txt", "second\r\n");
    QMimeData data;
    // Both files go in one drop, in this order, and only the first one may be loaded.
    data.setUrls({QUrl::fromLocalFile(editor.folder.file("first.txt")), QUrl::fromLocalFile(editor.folder.file("second.txt"))});
    QWidget* viewport = editor.form->Editor->viewport();
    // The enter event comes before the drop, as in a real drag, so the viewport sees the same
    // sequence a user produces.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_EQ(editor.form->Editor->Lines.Text(), "first\r\n");
    // The loaded file also becomes the window's file name, not just its text.
    EXPECT_EQ(editor.form->EditFileName(), editor.folder.file("first.txt"));
}

TEST(EditorCommands, executeSelectionStartsOrOpens) {
    struct Case {
        QString text;
        QStringList opened;
        QList<QStringList> processes;
        QStringList messages;
    };
    // The cases cover trimming around a URL, the three lowercase schemes that are opened as links,
    // an uppercase scheme that is run as a program instead, a quoted argument that keeps its
    // space, shell characters passed as literal arguments, and blank input that only shows a
    // message.
    const Case cases[] = {
        {"  http://example.org/page  ", {"http://example.org/page"}, {}, {}},
        {"https://example.org", {"https://example.org"}, {}, {}},
        {"mailto:me@example.org", {"mailto:me@example.org"}, {}, {}},
        {"HTTP://example.org", {}, {{"HTTP://example.org"}}, {}},
        {"gedit \"/tmp/a b.txt\" -s", {}, {{"gedit", "/tmp/a b.txt", "-s"}}, {}},
        {"echo $HOME;rm x", {}, {{"echo", "$HOME;rm", "x"}}, {}},
        {"    ", {}, {}, {"Please select programm path or URL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EditorFixture editor;
        editor.type(c.text);
        editor.form->Editor->selectAll();
        editor.form->Executeselection1->trigger();
        // All three records are compared in each case, so exactly one kind of outcome happens and
        // the other two stay empty.
        EXPECT_EQ(editor.launcher.opened, c.opened);
        EXPECT_EQ(editor.launcher.processes, c.processes);
        EXPECT_EQ(editor.dialogs.messages, c.messages);
    }
}

TEST(EditorCommands, leftClickOnALinkOpensIt) {
    EditorFixture editor;
    // A right-button click on a link must not open it; only the left button does.
    editor.form->Editor->OnURLClick(editor.form->Editor, "http://example.org/", mbRight);
    EXPECT_TRUE(editor.launcher.opened.isEmpty());
    editor.form->Editor->OnURLClick(editor.form->Editor, "http://example.org/", mbLeft);
    EXPECT_EQ(editor.launcher.opened, QStringList{"http://example.org/"});
}

TEST(EditorCommands, textNotFoundWarnsWithTheText) {
    EditorFixture editor;
    editor.type("abc");
    // Caret at the start with nothing selected, so the search covers the whole text "abc" and
    // still finds no match.
    editor.form->Editor->SetSelection(0, 0, false);
    editor.form->ToolButton4->trigger();
    TFindDialog* dialog = editor.form->Editor->FindDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->setFindText("xyz");
    // The find dialog is driven through its real Find Next button. The warning quotes the searched
    // text.
    QTest::mouseClick(dialog->FindNext, Qt::LeftButton);
    EXPECT_EQ(editor.dialogs.warnings, QStringList{"Text \"xyz\" not found."});
}

TEST(EditorCommands, printGoesToThePrinterTheUserChose) {
    // The printed PDF is read back through pdftotext, so without that tool the test is skipped
    // rather than failed.
    if (!haveProgram("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    EditorFixture editor;
    editor.type(QString::fromUtf8("Заметка для печати"));
    // No printer file is queued for this first trigger, so it must print nothing; only the second
    // trigger gets out.pdf.
    editor.form->FilePrintCmd->trigger();
    const QString pdf = editor.folder.file("out.pdf");
    editor.dialogs.printFiles = {pdf};
    editor.form->FilePrintCmd->trigger();
    // pdftotext with "-" writes the extracted text to stdout. The Cyrillic text checks that the
    // characters reach the PDF intact.
    const QString text = QString::fromUtf8(runShell(QStringLiteral("pdftotext '%1' -").arg(pdf)));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Заметка для печати"))) << text.toStdString();
}

TEST(EditorPictures, insertedBitmapAndJpegReadBackPixelForPixel) {
    for (const char* tool : {"convert", "compare", "djpeg"})
        if (!haveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    EditorFixture editor;
    const QString bmp = editor.folder.file("p.bmp");
    const QString jpg = editor.folder.file("p.jpg");
    // A 7x5 true-colour BMP3 gradient gives exact pixels to compare against.
    runShell(QStringLiteral("convert -size 7x5 gradient:red-blue -type TrueColor BMP3:'%1'").arg(bmp));
    runShell(QStringLiteral("convert -size 9x6 plasma:fractal -seed 4 -quality 80 '%1'").arg(jpg));
    // JPEG is lossy, so the reference for the second picture is djpeg's decoding of the same file,
    // not the pixels convert started from.
    runShell(QStringLiteral("djpeg -bmp '%1' > '%2'").arg(jpg, editor.folder.file("decoded.bmp")));
    editor.type("a");
    // Each Picture1Click takes the next file from this queue, so the bitmap is inserted first and
    // the JPEG second.
    editor.dialogs.files = {bmp, jpg};
    editor.form->Picture1Click();
    editor.form->Picture1Click();
    const QString rtf = editor.folder.file("pictures.rtf");
    editor.dialogs.saveFiles = {rtf};
    ASSERT_TRUE(editor.form->FileSave());
    // A second fixture reloads the saved RTF, makes an edit and saves again, so the pictures must
    // survive a full read and write, not just the first save.
    EditorFixture reloaded;
    reloaded.form->PerformFileOpen(rtf);
    reloaded.dialogs.saveFiles = {editor.folder.file("again.rtf")};
    reloaded.type("b");
    ASSERT_TRUE(reloaded.form->FileSaveAs());
    const QString out = editor.folder.file("out");
    int code = 0;
    // rtftool writes the embedded pictures out in order as picture1.png, picture2.png into the out
    // folder. A nonzero exit code stops the test before any compare.
    runShell(QStringLiteral("mkdir -p '%1' && '%2/rtftool' pictures '%3' '%1'").arg(out, LEDGROVE_BIN_DIR, editor.folder.file("again.rtf")), &code);
    ASSERT_EQ(code, 0);
    const auto differing = [](const QString& a, const QString& b) {
        // With -metric AE, ImageMagick's compare prints the number of differing pixels to stderr,
        // which is why 2>&1 is needed; "0" means pixel for pixel equal.
        return runShell(QStringLiteral("compare -metric AE '%1' '%2' null: 2>&1").arg(a, b)).trimmed();
    };
    EXPECT_EQ(differing(out + "/picture1.png", bmp), "0");
    EXPECT_EQ(differing(out + "/picture2.png", editor.folder.file("decoded.bmp")), "0");
}

TEST(EditorPictures, unknownOrBrokenPictureIsAnErrorAndTheTextStays) {
    EditorFixture editor;
    editor.type("text");
    // Each file here is unusable in a different way: a GIF with only its signature, a file that
    // starts with "BM" but is not a bitmap, and a file that is not a JPEG at all.
    editor.folder.write("p.gif", "GIF89a");
    editor.folder.write("p.bmp", "BM not a bitmap");
    editor.folder.write("p.jpg", "not a jpeg");
    // A file that does not exist must fail with the same EInvalidGraphic as the broken ones.
    for (const char* name : {"p.gif", "p.bmp", "p.jpg", "missing.bmp"}) {
        SCOPED_TRACE(name);
        editor.dialogs.files = {editor.folder.file(name)};
        EXPECT_THROW(editor.form->Picture1Click(), EInvalidGraphic);
        // After each failure the note is unchanged, so a failed insert leaves no partial object
        // behind.
        EXPECT_EQ(editor.form->Editor->Lines.Text(), "text\r\n");
    }
}

TEST(EditorStatus, caretPlaceAndModifiedFollowTheText) {
    EditorFixture editor;
    EXPECT_EQ(editor.panel(0), "Line:   1   Col:   1");
    EXPECT_EQ(editor.panel(1), "");
    editor.type("ab");
    QTest::keyClick(editor.form->Editor, Qt::Key_Return);
    editor.type("c");
    EXPECT_EQ(editor.panel(0), "Line:   2   Col:   2");
    EXPECT_EQ(editor.panel(1), "Modified");
}

TEST(EditorStatus, theCaretPlaceOfALongNoteShowsWhole) {
    EditorFixture editor;
    editor.form->show();
    std::string rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 ";
    for (int i = 0; i < 150000; ++i) rtf += "x\\par ";
    editor.form->Editor->Lines.LoadFromBytes(rtf + "}");
    QTest::keyClick(editor.form->Editor, Qt::Key_End, Qt::ControlModifier);
    auto* panel = editor.form->findChild<QLabel*>("Panel0");
    EXPECT_EQ(panel->text(), "Line: 150001   Col:   1");
    // Events are processed so the label's width is laid out for the new text before it is
    // measured.
    QApplication::processEvents();
    EXPECT_GE(panel->width(), panel->fontMetrics().horizontalAdvance(panel->text()));
    EXPECT_GE(panel->width(), 120);
}

TEST(EditorStatus, hintsOfEveryWindowShowInTheStatusBar) {
    EditorFixture editor;
    QWidget other;
    QStatusTipEvent tip("Select font name");
    // The tip is sent to a widget outside the editor, yet it shows in the editor's status bar.
    QApplication::sendEvent(&other, &tip);
    EXPECT_EQ(editor.form->StatusBar->currentMessage(), "Select font name");
    // While a hint is shown, the caret panel is hidden; an empty hint clears the message and shows
    // the panel again.
    EXPECT_FALSE(editor.form->findChild<QLabel*>("Panel0")->isVisible());
    QStatusTipEvent none("");
    QApplication::sendEvent(&other, &none);
    EXPECT_EQ(editor.form->StatusBar->currentMessage(), "");
    EXPECT_TRUE(editor.form->findChild<QLabel*>("Panel0")->isVisible());
}

TEST(FormatBar, controlsFollowTheSelectionWithoutWritingBack) {
    EditorFixture editor;
    // \fs28 is in half points, so the text shows as 14. The plain text is "big small", with "big"
    // bold and the paragraph centred.
    editor.form->Editor->Lines.LoadFromBytes("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard\\qc\\f0\\fs28\\b big\\b0  small\\par}");
    editor.form->Editor->SetSelection(1, 2, false);
    EXPECT_EQ(editor.form->FontSize->text(), "14");
    EXPECT_TRUE(editor.form->BoldButton->isChecked());
    EXPECT_TRUE(editor.form->CenterAlign->isChecked());
    // Updating the bar from the selection must not write the displayed values back into the text.
    EXPECT_FALSE(editor.form->Editor->Modified()) << "showing the selection writes nothing";
    // Positions 5 to 6 fall on the "m" of "small", after \b0.
    editor.form->Editor->SetSelection(5, 6, false);
    EXPECT_FALSE(editor.form->BoldButton->isChecked());
}

TEST(FormatBar, controlsChangeTheSelection) {
    EditorFixture editor;
    editor.type("word");
    editor.form->Editor->selectAll();
    editor.form->FontSize->setText("20");
    // Setting the size box's text applies it to the selection at once, with no Enter needed.
    EXPECT_EQ(editor.form->Editor->SelAttributes.Size(), 20);
    editor.form->BoldButton->trigger();
    EXPECT_TRUE(editor.form->Editor->SelAttributes.Style() & fsBold);
    editor.form->RightAlign->trigger();
    // Alignment codes used here are 0 for left, 1 for right and 2 for centre; bullets give
    // numbering 1.
    EXPECT_EQ(editor.form->Editor->Paragraph.Alignment(), 1);
    editor.form->CenterAlign->trigger();
    EXPECT_EQ(editor.form->Editor->Paragraph.Alignment(), 2);
    editor.form->BulletsBtn->trigger();
    EXPECT_EQ(editor.form->Editor->Paragraph.Numbering(), 1);
    // The spin's "next" child steps the size up by one, from 20 to 21, and the new size reaches
    // the text as well.
    QTest::mouseClick(editor.form->UpDown1->findChild<QWidget*>("next"), Qt::LeftButton);
    EXPECT_EQ(editor.form->FontSize->text(), "21");
    EXPECT_EQ(editor.form->Editor->SelAttributes.Size(), 21);
    // Empty size text throws EConvertError, and the last good size of 21 stays on the text.
    EXPECT_THROW(editor.form->FontSize->setText(""), EConvertError);
    EXPECT_EQ(editor.form->Editor->SelAttributes.Size(), 21);
}

TEST(FormatBar, aStyleButtonChangesOnlyItsOwnStyleOverMixedText) {
    EditorFixture editor;
    // The text is "bold ital": positions 0 to 3 are bold and 5 to 8 are italic.
    editor.form->Editor->Lines.LoadFromBytes("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\b bold\\b0  \\i ital\\i0\\par}");
    editor.form->Editor->selectAll();
    QTest::mouseClick(editor.form->StandardToolBar->widgetForAction(editor.form->UnderlineButton), Qt::LeftButton);
    const auto styleAt = [&](int start) {
        editor.form->Editor->SetSelection(start, start + 1, false);
        return editor.form->Editor->SelAttributes.Style();
    };
    EXPECT_EQ(styleAt(1), fsBold | fsUnderline) << "the bold word keeps bold and gains nothing else";
    EXPECT_EQ(styleAt(6), fsItalic | fsUnderline) << "the italic word keeps italic and does not turn bold";
    editor.form->Editor->SetSelection(0, 9, false);
    // Over the mixed range 0 to 9, where only part is italic, Italic makes all of it italic
    // without removing the bold or the underline.
    QTest::mouseClick(editor.form->StandardToolBar->widgetForAction(editor.form->ItalicButton), Qt::LeftButton);
    EXPECT_EQ(styleAt(1), fsBold | fsItalic | fsUnderline);
    EXPECT_EQ(styleAt(6), fsItalic | fsUnderline);
}

TEST(FormatBar, theFontBoxChangesFaceSizeAndStyleAndTheColourOnlyWhenPicked) {
    EditorFixture editor;
    editor.form->Editor->Lines.LoadFromBytes(
        "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\pard\\f0\\cf1 red \\cf2 blue\\par}");
    editor.form->Editor->selectAll();
    QFont chosen(QStringLiteral("Courier New"), 20);
    chosen.setItalic(true);
    editor.dialogs.fonts.push_back(chosen);
    editor.form->findChild<QAction*>("Font1")->trigger();
    const auto at = [&](int start) -> TLgTextAttributes& {
        editor.form->Editor->SetSelection(start, start + 1, false);
        return editor.form->Editor->SelAttributes;
    };
    // Colours come back with red in the low byte, so red 255,0,0 reads 0x0000FF and blue reads
    // 0xFF0000.
    EXPECT_EQ(at(0).Color(), 0x0000FF) << "red stays red";
    EXPECT_EQ(at(5).Color(), 0xFF0000) << "blue stays blue";
    EXPECT_EQ(at(5).Name(), "Courier New");
    EXPECT_EQ(at(5).Size(), 20);
    EXPECT_EQ(at(5).Style(), fsItalic);

    // A colour picked in the box colours the whole selection.
    editor.form->Editor->selectAll();
    editor.dialogs.fonts.push_back(chosen);
    // With a colour queued, the font box also reports a picked colour; green 0,128,0 reads
    // 0x008000 in the same layout.
    editor.dialogs.fontColors.push_back(QColor(0, 128, 0));
    editor.form->findChild<QAction*>("Font1")->trigger();
    EXPECT_EQ(at(0).Color(), 0x008000);
    EXPECT_EQ(at(5).Color(), 0x008000);
}

TEST(FormatBar, fontNameChangesOnlyForAnEntry) {
    EditorFixture editor;
    ASSERT_GT(editor.form->FontName->count(), 0);
    editor.type("word");
    editor.form->Editor->selectAll();
    const QString before = editor.form->Editor->SelAttributes.Name();
    // Typing a name that is not in the list must not change the selection's font.
    editor.form->FontName->setEditText("No Such Font Anywhere");
    EXPECT_EQ(editor.form->Editor->SelAttributes.Name(), before);
    const QString entry = editor.form->FontName->itemText(editor.form->FontName->count() - 1);
    // Only picking an existing entry applies it; the last entry is used so the pick differs from
    // the first one.
    editor.form->FontName->setCurrentIndex(editor.form->FontName->count() - 1);
    EXPECT_EQ(editor.form->Editor->SelAttributes.Name(), entry);
}

TEST(Ruler, clickWithoutMovingWritesNothingAndADragWritesTheIndent) {
    EditorFixture editor;
    editor.type("text");
    QLabel* first = editor.form->FirstInd;
    // The press point is the label's centre when DragOffset is zero, otherwise 6 pixels in from
    // its left.
    const QPoint centre(editor.form->DragOffset() == 0 ? first->width() / 2 : 6, 5);
    QTest::mousePress(first, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(first, Qt::LeftButton, {}, centre);
    EXPECT_EQ(editor.form->Editor->Paragraph.FirstIndent(), 0);
    // With a zero indent the mark sits at x 2, and a release without a move must leave it there
    // and end the drag.
    EXPECT_EQ(first->x(), 2);
    EXPECT_FALSE(editor.form->Dragging());
    // Dragged 12 pixels right: the mark at 14 reads Trunc(14 * 3/4) = 10 points, shown at Trunc(13.3) + 2.
    QTest::mousePress(first, Qt::LeftButton, {}, centre);
    // The move carries the left button as held, as during a real drag, which a plain move event
    // would not.
    QMouseEvent move(QEvent::MouseMove, QPointF(centre + QPoint(12, 0)), first->mapToGlobal(QPointF(centre + QPoint(12, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(first, &move);
    // The release is at the press point, yet the indent comes from the last move, not from where
    // the button came up.
    QTest::mouseRelease(first, Qt::LeftButton, {}, centre);
    EXPECT_EQ(editor.form->Editor->Paragraph.FirstIndent(), 10);
    EXPECT_EQ(first->x(), 15);
    // The left mark was not dragged: like a click, the drag leaves its indent where it was,
    // however often the first-line mark moves.
    for (const int by : {-12, 20, -8}) {
        QTest::mousePress(first, Qt::LeftButton, {}, centre);
        QMouseEvent again(QEvent::MouseMove, QPointF(centre + QPoint(by, 0)), first->mapToGlobal(QPointF(centre + QPoint(by, 0))), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(first, &again);
        QTest::mouseRelease(first, Qt::LeftButton, {}, centre);
    }
    // Only the sum of first and left indents is checked, together with the left mark staying at
    // the x 2 it had at zero indent.
    EXPECT_EQ(editor.form->Editor->Paragraph.FirstIndent() + editor.form->Editor->Paragraph.LeftIndent(), 0);
    EXPECT_EQ(editor.form->LeftInd->x(), 2);
}

TEST(Ruler, theRightMarkFollowsTheWindowsWidth) {
    EditorFixture editor;
    editor.type("text");
    // The right mark stands 6 plus 8 pixels inside the ruler's content width.
    const auto rightEdge = [&] { return editor.form->Ruler->contentsRect().width() - 6 - 8; };
    EXPECT_EQ(editor.form->RightInd->x(), rightEdge());
    for (const int width : {1100, 500}) {
        editor.form->resize(width, 400);
        // Events are processed so the resize reaches the ruler before the mark's position is read.
        QApplication::processEvents();
        EXPECT_EQ(editor.form->RightInd->x(), rightEdge()) << "at a window " << width << " wide";
    }
}

TEST(ParagraphDialog, userChangesAFieldAndOnlyThatIsWritten) {
    EditorFixture editor;
    // The paragraph is justified (\qj), has multiple line spacing (\sl360\slmult1) and is indented
    // by 410 twips (\li410).
    editor.form->Editor->Lines.LoadFromBytes("{\\rtf1 \\pard\\qj\\sl360\\slmult1\\li410 text\\par}");
    bool sawDialog = false;
    // Paragraph1Click blocks in the dialog's own event loop, so the dialog is driven from a timer
    // that runs once it is up. A failed ASSERT here only leaves the lambda, and sawDialog catches
    // that after the dialog closes.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TParaFormatDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        sawDialog = true;
        EXPECT_EQ(dialog->windowTitle(), "Paragraph form");
        EXPECT_EQ(dialog->AlignmentItems->checkedId(), -1) << "justified has no item";
        EXPECT_EQ(dialog->FirstIndent->text(), "20");
        dialog->SpaceBefore->setFocus();
        dialog->SpaceBefore->selectAll();
        QTest::keyClicks(dialog->SpaceBefore, "-8");
        // Stepping from -8 first raises the value to 0; the second Up below makes it 1, which the
        // format holds as 20.
        QTest::keyClick(dialog->SpaceBefore, Qt::Key_Up);
        EXPECT_EQ(dialog->SpaceBefore->text(), "0") << "a negative space is raised to 0 when stepped";
        QTest::keyClick(dialog->SpaceBefore, Qt::Key_Up);
        QTest::keyClick(dialog->LineSpacing, Qt::Key_Up);
        EXPECT_EQ(dialog->LineSpacing->text(), "5");
        // Line spacing is stepped up to 5 and back down, so its rule ends as it was loaded.
        QTest::keyClick(dialog->LineSpacing, Qt::Key_Down);
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    });
    editor.form->Paragraph1Click();
    ASSERT_TRUE(sawDialog);
    const richedit::ParaFormat format = editor.form->Editor->paraFormat();
    // Only the space before changes; justified alignment, which no radio item shows, and the 410
    // indent are kept as loaded.
    EXPECT_EQ(format.spaceBefore, 20);
    EXPECT_EQ(format.alignment, richedit::PFA_JUSTIFY);
    EXPECT_EQ(format.lineSpacingRule, 1);
    EXPECT_EQ(format.startIndent, 410);
}

TEST(ParagraphDialog, cancelAppliesNothing) {
    EditorFixture editor;
    editor.type("text");
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TParaFormatDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Centre is picked but then dismissed with Escape, so the dialog reports false and
        // alignment stays left, 0.
        dialog->findChild<QRadioButton*>("Center")->click();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(ExecuteParaFormatDialog(editor.form->Editor->Paragraph));
    EXPECT_EQ(editor.form->Editor->Paragraph.Alignment(), 0);
}

TEST(EditorWindow, theFormatBarAndRulerShowWhatTheFormatMenuDialogsJustSet) {
    EditorFixture editor;
    editor.type("text");
    ASSERT_TRUE(editor.form->LeftAlign->isChecked());
    const int leftMark = editor.form->LeftInd->x();
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TParaFormatDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->LeftIndent->setFocus();
        dialog->LeftIndent->selectAll();
        // Typing 30 as the left indent should move the ruler's left mark right of where it was
        // before the dialog.
        QTest::keyClicks(dialog->LeftIndent, "30");
        dialog->findChild<QRadioButton*>("Center")->click();
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    });
    editor.form->findChild<QAction*>("Paragraph1")->trigger();
    // The alignment buttons follow the dialog's Centre at once, with no selection change needed.
    EXPECT_TRUE(editor.form->CenterAlign->isChecked());
    EXPECT_FALSE(editor.form->LeftAlign->isChecked());
    EXPECT_GT(editor.form->LeftInd->x(), leftMark);

    editor.dialogs.fonts.push_back(QFont(QStringLiteral("Courier"), 16));
    editor.form->findChild<QAction*>("Font1")->trigger();
    // The size box follows the 16-point font picked in the font box.
    EXPECT_EQ(editor.form->FontSize->text(), "16");
}

// Undoing a format leaves the caret where it was, so no selection change brings the bar up to
// date: the bar must follow undo and redo, by the toolbar and by the keys in the text alike.
TEST(EditorWindow, theFormatBarShowsTheParagraphAsUndoAndRedoLeftIt) {
    // The same steps run twice: once with the toolbar's undo and redo buttons, once with Ctrl+Z
    // and Ctrl+Shift+Z in the text.
    for (const bool byKeys : {false, true}) {
        SCOPED_TRACE(byKeys ? "keys" : "toolbar");
        EditorFixture editor;
        editor.type("пункт");
        QToolBar* bar = editor.form->StandardToolBar;
        const auto barShowsTheParagraph = [&] {
            // Each check runs both ways: a button is checked exactly when the paragraph has that
            // setting.
            EXPECT_EQ(editor.form->Editor->Paragraph.Alignment() == 2, editor.form->CenterAlign->isChecked());
            EXPECT_EQ(editor.form->Editor->Paragraph.Alignment() == 0, editor.form->LeftAlign->isChecked());
            EXPECT_EQ(editor.form->Editor->Paragraph.Numbering() == richedit::PFN_BULLET, editor.form->BulletsBtn->isChecked());
        };
        QTest::mouseClick(bar->widgetForAction(editor.form->BulletsBtn), Qt::LeftButton);
        QTest::mouseClick(bar->widgetForAction(editor.form->CenterAlign), Qt::LeftButton);
        // Bullets and then centring are applied, so a single undo should reverse only the
        // centring.
        ASSERT_EQ(editor.form->Editor->Paragraph.Alignment(), 2);
        if (byKeys)
            QTest::keyClick(editor.form->Editor, Qt::Key_Z, Qt::ControlModifier);
        else
            QTest::mouseClick(bar->widgetForAction(editor.form->EditUndoCmd), Qt::LeftButton);
        EXPECT_EQ(editor.form->Editor->Paragraph.Alignment(), 0);
        barShowsTheParagraph();
        if (byKeys)
            QTest::keyClick(editor.form->Editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        else
            QTest::mouseClick(bar->widgetForAction(editor.form->ToolButton3), Qt::LeftButton);
        EXPECT_EQ(editor.form->Editor->Paragraph.Alignment(), 2);
        barShowsTheParagraph();
    }
}
