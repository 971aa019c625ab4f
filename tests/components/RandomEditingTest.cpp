// Random editing runs through the control's keys and attributes: typing, formats, paragraph
// formats, pictures, deletions, undo and redo, each step within a time limit, with a save and
// a reload after every few steps. A reload must show the same text, pictures and paragraph
// formats as the control that saved it, and saving it again must give the same document.

#include "ControlFixture.h"
#include "rtf/RtfReader.h"
#include "support/RandomEdits.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <random>

using namespace richedit;

namespace richedit {
// Failures name the fields.
void PrintTo(const ParaFormat& f, std::ostream* out) {
    *out << "{mask " << f.mask << " numbering " << f.numbering << " start " << f.startIndent << " right " << f.rightIndent << " offset "
         << f.offset << " align " << f.alignment << " tabs " << f.tabCount << " before " << f.spaceBefore << " after " << f.spaceAfter
         << " spacing " << f.lineSpacing << "/" << f.lineSpacingRule << "/" << f.exactSpacing << " numberingStart " << f.numberingStart
         << " numberingTab " << f.numberingTab << " marker '" << f.numberingTextBefore.toStdString() << "' '"
         << f.numberingTextAfter.toStdString() << "' font " << (f.numberingFont ? f.numberingFont->name : "-") << "}";
}
}  // namespace richedit

namespace {

constexpr int kSeeds = 300;
constexpr int kSteps = 40;

ParaFormat withoutNumbering(ParaFormat format) {
    format.numberingStart = 0;
    format.numberingTab = 0;
    format.numberingTextBefore.clear();
    format.numberingTextAfter.clear();
    format.numberingFont.reset();
    return format;
}

class EditingRun {
public:
    EditingRun(unsigned seed, Watchdog& watchdog) : random_(seed), watchdog_(watchdog) {}

    TLgRichEdit& control() { return *fixture_.control; }

    void step(int index) {
        const int kind = pick(0, 15);
        watchdog_.step("step " + std::to_string(index) + " kind " + std::to_string(kind));
        TLgRichEdit& c = control();
        switch (kind) {
        case 0:
        case 1: type(); break;
        case 2: QTest::keyClick(&c, Qt::Key_Return); break;
        case 3: QTest::keyClick(&c, pick(0, 1) ? Qt::Key_Backspace : Qt::Key_Delete); break;
        case 4:
        case 5: select(); break;
        case 6: c.SelAttributes.setStyle(static_cast<TFontStyles>(pick(0, 15))); break;
        case 7: c.SelAttributes.setHidden(pick(0, 1)); break;
        case 8: c.SelAttributes.setColor(pick(0, 1) ? clWindowText : static_cast<TColor>(pick(0, 0xFFFFFF))); break;
        case 9: c.SelAttributes.setSize(pick(8, 20)); break;
        case 10: c.Paragraph.setAlignment(pick(0, 3)); break;
        case 11: c.Paragraph.setNumbering(pick(0, 1)); break;
        case 12:
            c.Paragraph.setFirstIndent(pick(-20, 60));
            c.Paragraph.setLeftIndent(pick(-20, 60));
            break;
        case 13: insertPicture(); break;
        case 14: pick(0, 1) ? c.undo() : c.Redo(); break;
        case 15: c.SelAttributes.setProtected(pick(0, 3) == 0); break;
        default: break;
        }
    }

    // Saves, reloads into a second control and compares; saves that one again.
    void checkSaveAndReload(const std::string& where) {
        watchdog_.step(where + ": save and reload");
        TLgRichEdit& c = control();
        const std::string saved = c.Lines.SaveToBytes();
        ControlFixture reloaded;
        reloaded.load(saved);
        TLgRichEdit& r = *reloaded.control;
        ASSERT_EQ(r.GetTextRange(0, -1), c.GetTextRange(0, -1)) << where << "\n" << saved;
        // An empty text is no file: the editor saves none, and no paragraph is written.
        const int lines = c.textLength() == 0 ? 0 : c.lineCount();
        for (int line = 0; line < lines; ++line) {
            c.SetSelection(c.LineIndex(line), c.LineIndex(line), false);
            r.SetSelection(r.LineIndex(line), r.LineIndex(line), false);
            ParaFormat original;
            ParaFormat read;
            c.Paragraph.GetAttributes(original);
            r.Paragraph.GetAttributes(read);
            // A paragraph without numbering has no marker to keep.
            for (ParaFormat* format : {&original, &read}) {
                if (format->numbering == 0) *format = withoutNumbering(*format);
            }
            ASSERT_EQ(read, original) << where << " line " << line << "\n" << saved;
        }
        const std::string again = r.Lines.SaveToBytes();
        ASSERT_EQ(rtf::readRtf(again), rtf::readRtf(saved)) << where << "\n" << saved << "\n" << again;
    }

private:
    int pick(int low, int high) { return random_edits::pick(random_, low, high); }

    void type() { random_edits::type(control(), random_); }

    void select() {
        const int length = control().textLength();
        const int start = pick(0, length);
        control().SetSelection(start, pick(0, 2) == 0 ? start : pick(start, length), false);
    }

    void insertPicture() {
        random_edits::putPictureOnClipboard(random_);
        control().paste();
    }

    std::mt19937 random_;
    Watchdog& watchdog_;
    ControlFixture fixture_;
};

}  // namespace

TEST(RandomEditing, noHangAndNoSaveReloadDifference) {
    Watchdog watchdog(std::chrono::seconds(10));
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        SCOPED_TRACE(seed);
        EditingRun run(seed, watchdog);
        for (int index = 0; index < kSteps; ++index) {
            run.step(index);
            if (index % 10 == 9) {
                run.checkSaveAndReload("seed " + std::to_string(seed) + " step " + std::to_string(index));
                if (HasFatalFailure()) return;
            }
        }
    }
}
