// The control's own behaviour: window styles applied in place, link clicks, plain-text mode,
// the text limit, redo, the clipboard, and pictures and objects that ride along.

#include "ControlFixture.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace richedit;

namespace {

// middleOf returns the point halfway between the caret rectangles at position and position+1,
// which is the middle of the character at position. position+1 must still lie inside the document.
QPoint middleOf(TLgRichEdit& control, int position) {
    QTextCursor cursor(control.document());
    cursor.setPosition(position);
    const QRect left = control.cursorRect(cursor);
    cursor.setPosition(position + 1);
    return QPoint((left.left() + control.cursorRect(cursor).left()) / 2, left.center().y());
}

TEST(RichEditControl, windowStylesApplyInPlaceKeepingTextFormatAndModifiedFlag) {
    const struct {
        const char* name;
        std::function<void(TLgRichEdit&)> change;
    } cases[] = {
        {"selection bar", [](TLgRichEdit& c) { c.setSelectionBar(false); }},
        {"hidden scroll bars", [](TLgRichEdit& c) { c.setHideScrollBars(false); }},
        {"objects", [](TLgRichEdit& c) { c.setAllowObjects(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ControlFixture fixture;
        fixture.load("{\\rtf1 {\\b bold} text\\par}");
        // Typing "x" sets the modified flag, so the test can show that the style change leaves it
        // set.
        QTest::keyClicks(fixture.control.get(), QStringLiteral("x"));
        const std::string before = fixture.saved();
        c.change(*fixture.control);
        EXPECT_EQ(fixture.saved(), before);
        EXPECT_TRUE(fixture.control->Modified());
    }
}

TEST(RichEditControl, aClickOnALinkFiresOnceWithItsTextAndButton) {
    ControlFixture fixture;
    // The first link covers positions 4..23 and the second 29..40. Positions 8 and 34 fall inside
    // them, and position 1 is in "see".
    fixture.load("{\\rtf1 see http://example.com/a and www.test.org now}");
    std::vector<std::pair<QString, TMouseButton>> clicks;
    fixture.control->OnURLClick = [&](TLgCustomRichEdit*, const QString& text, TMouseButton button) { clicks.push_back({text, button}); };
    QWidget* viewport = fixture.control->viewport();
    const QPoint first = middleOf(*fixture.control, 8);
    const QPoint second = middleOf(*fixture.control, 34);
    // A full left click on the first link gives the first recorded click.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, first);
    // Pressing on one link and releasing on the other fires nothing.
    QTest::mousePress(viewport, Qt::LeftButton, {}, first);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, second);
    // A right press with a left release fires nothing, because the buttons differ.
    QTest::mousePress(viewport, Qt::RightButton, {}, second);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, second);
    // A right click on the second link fires with mbRight. The later click on plain text at
    // position 1 fires nothing, so exactly two clicks are expected.
    QTest::mouseClick(viewport, Qt::RightButton, {}, second);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, middleOf(*fixture.control, 1));
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0], std::make_pair(QStringLiteral("http://example.com/a"), mbLeft));
    EXPECT_EQ(clicks[1], std::make_pair(QStringLiteral("www.test.org"), mbRight));
}

TEST(RichEditControl, linksFollowTheText) {
    ControlFixture fixture;
    fixture.load("{\\rtf1 plain}");
    fixture.control->SetSelection(5, 5, false);
    // The typed link covers positions 6..21, so position 10 falls inside it.
    QTest::keyClicks(fixture.control.get(), QStringLiteral(" http://typed.org "));
    QString clicked;
    fixture.control->OnURLClick = [&](TLgCustomRichEdit*, const QString& text, TMouseButton) { clicked = text; };
    QTest::mouseClick(fixture.control->viewport(), Qt::LeftButton, {}, middleOf(*fixture.control, 10));
    EXPECT_EQ(clicked, QStringLiteral("http://typed.org"));
    // With detection off, the same click reports no link.
    fixture.control->setAutoURLDetect(false);
    clicked.clear();
    QTest::mouseClick(fixture.control->viewport(), Qt::LeftButton, {}, middleOf(*fixture.control, 10));
    EXPECT_TRUE(clicked.isEmpty());
}

TEST(RichEditControl, plainTextModeKeepsTheCharactersAndDropsTheFormatting) {
    ControlFixture fixture;
    fixture.load("{\\rtf1 {\\b bold}\\tab{\\i italic}\\par second}");
    fixture.control->SetPlainText(true);
    EXPECT_EQ(fixture.control->Lines.Text(), QStringLiteral("bold\titalic\r\nsecond\r\n"));
    fixture.control->SetSelection(0, 4, false);
    // Plain-text mode removed the bold from "bold".
    EXPECT_EQ(fixture.control->SelAttributes.Style(), 0u);
    fixture.control->SetSelection(0, 1, false);
    // Plain text has one format, so bolding one character must show in "second" as well.
    fixture.control->SelAttributes.setStyle(fsBold);
    fixture.control->SetSelection(15, 20, false);
    EXPECT_EQ(fixture.control->SelAttributes.Style(), fsBold) << "plain text has one format";
}

TEST(RichEditControl, maxLengthZeroAllowsSixteenMillionCharacters) {
    ControlFixture fixture;
    // Zero means a limit of 16777215 characters, not a limit of none.
    fixture.control->SetMaxLength(0);
    EXPECT_EQ(fixture.control->textLimit(), 16777215);
    // With a limit of 3, only the first three of the six typed characters remain.
    fixture.control->SetMaxLength(3);
    QTest::keyClicks(fixture.control.get(), QStringLiteral("abcdef"));
    EXPECT_EQ(fixture.control->Lines.Text(), QStringLiteral("abc\r\n"));
}

TEST(RichEditControl, redoBringsBackWhatUndoTook) {
    ControlFixture fixture;
    QTest::keyClicks(fixture.control.get(), QStringLiteral("word"));
    // A single Ctrl+Z takes back the whole typed word, leaving no lines.
    QTest::keyClick(fixture.control.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(fixture.control->Lines.Count(), 0);
    fixture.control->Redo();
    EXPECT_EQ(fixture.control->Lines.Text(), QStringLiteral("word\r\n"));
}

TEST(RichEditControl, copyAndPasteKeepTheFormatting) {
    ControlFixture source;
    // \fs30 is in half-points, so the copied text is 15 points in Arial.
    source.load("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs30 {\\b\\cf1 bold}{\\colortbl;\\red255\\green0\\blue0;} rest}");
    source.control->SetSelection(0, 4, false);
    QTest::keyClick(source.control.get(), Qt::Key_C, Qt::ControlModifier);
    ControlFixture target;
    target.load("{\\rtf1 [] }");
    target.control->SetSelection(1, 1, false);
    // canPaste must see the RTF that the copy put on the clipboard.
    EXPECT_TRUE(target.control->canPaste(0));
    QTest::keyClick(target.control.get(), Qt::Key_V, Qt::ControlModifier);
    // The paste goes between the brackets at position 1.
    EXPECT_EQ(target.control->Lines.Text(), QStringLiteral("[bold] \r\n"));
    target.control->SetSelection(1, 5, false);
    EXPECT_EQ(target.control->SelAttributes.Style(), fsBold);
    EXPECT_EQ(target.control->SelAttributes.Size(), 15);
    EXPECT_EQ(target.control->SelAttributes.Name(), QStringLiteral("Arial"));
}

// pngPicture encodes a 3×2 blue image as PNG and returns it as hex for a \pict body.
std::string pngPicture() {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toHex().toStdString();
}

TEST(RichEditControl, picturesAndObjectsSaveBackByteForByte) {
    // \picw3 and \pich2 match the image's pixels, and the goals request 45×30 twips.
    const std::string picture = "{\\pict\\pngblip\\picw3\\pich2\\picwgoal45\\pichgoal30 " + pngPicture() + "}";
    const std::string object = "{\\object\\objemb{\\*\\objclass Paint.Picture}\\objw100\\objh200{\\*\\objdata 0102abcd}{\\result " + picture + "}}";
    ControlFixture fixture;
    fixture.load("{\\rtf1 a" + picture + "b" + object + "c\\par}");
    EXPECT_EQ(fixture.control->Lines.Get(0).size(), 5);
    fixture.control->SetSelection(1, 2, false);
    // Selection 1..2 holds only the picture.
    EXPECT_EQ(fixture.control->SelectionType(), stObject);
    const std::string saved = fixture.saved();
    // A literal replacement character is a character of the text, not an object.
    ControlFixture literal;
    literal.load("{\\rtf1 a\\u-4?" + picture + "\\par}");
    literal.control->SetSelection(1, 3, false);
    // Selection 1..3 holds the literal character and the picture, so it is reported as text and
    // object.
    EXPECT_EQ(literal.control->SelectionType(), stText | stObject);
    literal.control->SetSelection(0, 2, false);
    // Selection 0..2 holds "a" and the literal character, which is text of more than one
    // character.
    EXPECT_EQ(literal.control->SelectionType(), stText | stMultiChar);
    // Finding both fragments unchanged in the saved RTF shows the picture and the object were
    // written back byte for byte.
    EXPECT_NE(saved.find(picture), std::string::npos) << saved;
    EXPECT_NE(saved.find(object), std::string::npos) << saved;
}

TEST(RichEditControl, aPastedPictureComesInOnlyWhileObjectsAreAllowed) {
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed);
        ControlFixture fixture;
        fixture.control->setAllowObjects(allowed);
        // The clipboard takes ownership of the QMimeData passed to setMimeData, so the test does
        // not delete it.
        auto* data = new QMimeData;
        data->setImageData(image);
        QGuiApplication::clipboard()->setMimeData(data);
        fixture.control->paste();
        // The pasted image becomes one character only when objects are allowed, and is then saved
        // as \pngblip.
        EXPECT_EQ(fixture.control->textLength(), allowed ? 1 : 0);
        EXPECT_EQ(fixture.saved().find("\\pngblip") != std::string::npos, allowed);
    }
}

// Qt cannot hide characters: hidden text stays in the text, drawn grey, and its own colour
// comes back when it shows again.
TEST(RichEditControl, hiddenTextIsDrawnGreyAndKeepsItsColour) {
    ControlFixture fixture;
    fixture.load("{\\rtf1 {\\colortbl;\\red255\\green0\\blue0;}{\\cf1\\ul red} rest}");
    // drawn reads the Qt format at position 1, which is what gets painted. SelAttributes reports
    // the stored attributes instead.
    auto drawn = [&] {
        QTextCursor cursor(fixture.control->document());
        cursor.setPosition(1);
        return std::make_pair(cursor.charFormat().foreground().color(), cursor.charFormat().underlineStyle());
    };
    fixture.control->SetSelection(0, 3, false);
    fixture.control->SelAttributes.setHidden(true);
    // While the text is hidden, the painted colour is not red, yet the stored colour and underline
    // stay and "red" stays in the text.
    EXPECT_NE(drawn().first, QColor(Qt::red));
    EXPECT_EQ(fixture.control->SelAttributes.Color(), clRed);
    EXPECT_EQ(fixture.control->SelAttributes.Style(), fsUnderline);
    EXPECT_EQ(fixture.control->Lines.Get(0), QStringLiteral("red rest"));
    fixture.control->SelAttributes.setHidden(false);
    EXPECT_EQ(drawn(), std::make_pair(QColor(Qt::red), QTextCharFormat::SingleUnderline));
}

TEST(RichEditControl, theSelectionEventFollowsTheCaret) {
    ControlFixture fixture;
    fixture.load("{\\rtf1 some text}");
    int changes = 0;
    fixture.control->OnSelectionChange = [&](TLgCustomRichEdit*) { ++changes; };
    // Moving the caret counts as one change and extending the selection as another.
    QTest::keyClick(fixture.control.get(), Qt::Key_Right);
    QTest::keyClick(fixture.control.get(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(changes, 2);
    // Adding lines changes the text without firing a selection event.
    fixture.control->Lines.AddStrings({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(fixture.control->OnSelectionChange);
}

TEST(RichEditControl, whatItCopiedLeavesTheClipboardWithItOnlyWhenTheOwnerSaysSo) {
    for (bool save : {true, false}) {
        SCOPED_TRACE(save);
        // The fixture is held in a unique_ptr so that reset() can destroy the control in the
        // middle of the test.
        auto fixture = std::make_unique<ControlFixture>();
        fixture->load("{\\rtf1 copied}");
        fixture->control->SetSelection(0, 6, false);
        fixture->control->copy();
        std::pair<int, int> counted{-1, -1};
        // The handler is set after the copy, because it fires only when the control is destroyed.
        fixture->control->OnSaveClipboard = [&](TLgCustomRichEdit*, int objects, int characters, bool& keep) {
            counted = {objects, characters};
            keep = save;
        };
        fixture.reset();
        // The control reports 0 objects and 6 characters, the length of "copied".
        EXPECT_EQ(counted, std::make_pair(0, 6));
        // The copied text stays on the clipboard only when the handler sets keep to true.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), save ? QStringLiteral("copied") : QString());
    }
}

TEST(RichEditControl, aTallerTextAsksForMoreRoom) {
    ControlFixture fixture;
    std::vector<int> heights;
    fixture.control->OnResizeRequest = [&](TLgCustomRichEdit*, const QRect& rect) { heights.push_back(rect.height()); };
    // This is the document height while it holds one empty line, taken before any typing.
    const double oneLine = fixture.control->document()->size().height();
    QTest::keyClicks(fixture.control.get(), QStringLiteral("one"));
    QTest::keyClick(fixture.control.get(), Qt::Key_Return);
    QTest::keyClicks(fixture.control.get(), QStringLiteral("two"));
    ASSERT_FALSE(heights.empty());
    // After two lines, the last height requested must exceed that one-line height.
    EXPECT_GT(heights.back(), oneLine);
}

TEST(RichEditControl, caretPositionCountsLinesAndColumnsFromZero) {
    ControlFixture fixture;
    // "first" covers 0..4, its paragraph break is 5, and "second" covers 6..11.
    fixture.load("{\\rtf1 first\\par second}");
    fixture.control->SetSelection(9, 9, false);
    EXPECT_EQ(fixture.control->GetCaretPos(), QPoint(3, 1));
    EXPECT_EQ(fixture.control->LineIndex(1), 6);
    // Position 7 lies in "second", which is 6 characters long.
    EXPECT_EQ(fixture.control->LineLength(7), 6);
    // The paragraph break reads as a single "\r" in the range.
    EXPECT_EQ(fixture.control->GetTextRange(3, 8), QStringLiteral("st\rse"));
}

TEST(RichEditControl, selectedTextBufferTakesAtMostItsSizeAndCountsWhatItCopied) {
    // Each case gives the selection, a buffer size and the expected copy. Sizes 10 and 5 take all
    // five characters and 2 takes "st". Sizes 0 and -1, or an empty selection, copy nothing.
    const struct {
        int start, end, size;
        QString copied;
    } cases[] = {
        {3, 8, 10, QStringLiteral("st\rse")},
        {3, 8, 5, QStringLiteral("st\rse")},
        {3, 8, 2, QStringLiteral("st")},
        {3, 8, 0, QString()},
        {3, 8, -1, QString()},
        {4, 4, 10, QString()},
    };
    ControlFixture fixture;
    fixture.load("{\\rtf1 first\\par second}");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        fixture.control->SetSelection(c.start, c.end, false);
        QChar buffer[10];
        // The buffer is filled with '#' so that any character written past count shows up.
        std::fill(std::begin(buffer), std::end(buffer), QLatin1Char('#'));
        const int count = fixture.control->GetSelTextBuf(buffer, c.size);
        EXPECT_EQ(QString(buffer, count), c.copied);
        EXPECT_EQ(buffer[count], QLatin1Char('#')) << "nothing written past the copied characters";
    }
}

// Update calls nest: only the outermost EndUpdate turns redraw back on and emits textChanged once.
// An unmatched EndUpdate is ignored.
TEST(RichEditControl, anUpdateHoldsTheRedrawUntilItsOutermostEnd) {
    ControlFixture fixture;
    TRichEditStrings& lines = fixture.control->Lines;
    QSignalSpy textChanged(fixture.control.get(), &QTextEdit::textChanged);
    lines.EndUpdate();
    EXPECT_EQ(textChanged.count(), 0) << "an end without a beginning does nothing";
    lines.BeginUpdate();
    lines.BeginUpdate();
    EXPECT_FALSE(fixture.control->updatesEnabled());
    lines.EndUpdate();
    EXPECT_FALSE(fixture.control->updatesEnabled());
    EXPECT_EQ(textChanged.count(), 0);
    lines.EndUpdate();
    EXPECT_TRUE(fixture.control->updatesEnabled());
    EXPECT_EQ(textChanged.count(), 1);
}

TEST(RichEditControl, aControlHiddenDuringAnUpdateIsRedrawnWhenShownAgain) {
    ControlFixture fixture;
    fixture.control->Lines.BeginUpdate();
    // Hiding the control inside the update must not leave redraw off once the update ends.
    fixture.control->hide();
    fixture.control->Lines.EndUpdate();
    fixture.control->show();
    EXPECT_TRUE(fixture.control->updatesEnabled());
    fixture.control->hide();
    fixture.control->Lines.BeginUpdate();
    EXPECT_TRUE(fixture.control->updatesEnabled()) << "a hidden control has nothing to hold";
    fixture.control->Lines.EndUpdate();
}

}  // namespace
