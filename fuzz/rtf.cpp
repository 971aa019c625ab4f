// Fuzzes the RTF reader, and with it the writer: a save never changes a note's text. Whatever
// reads (as RTF, or as plain text when it is not RTF) must write, read back with the same
// text, and write again to the same bytes: read-write reaches its fixed point at the first save.
// RTF handed on a paragraph at a time, as the rich-text control takes it, is the same document.
// Every paragraph's indents, spacing and list start go through the control's paragraph record:
// however far they reach, a save gives the indents back as read and the spacing at its fixed
// point, and what is drawn stays within a page.

#include "rtf/ParagraphMeasures.h"
#include "rtf/PlainText.h"
#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> textOf(const rtf::Document& document) {
    std::vector<std::string> paragraphs;
    for (std::size_t index = 0; index < document.paragraphCount(); ++index) paragraphs.push_back(document.paragraphText(index));
    if (document.lastParagraphEnded()) paragraphs.emplace_back("(ended)");
    return paragraphs;
}

rtf::Document readInBatches(std::string_view bytes) {
    rtf::Document whole;
    rtf::readRtf(bytes, [&whole](const rtf::Document& batch) {
        for (std::size_t paragraph = 0; paragraph < batch.paragraphCount(); ++paragraph) {
            for (const rtf::Run& run : batch.runs(paragraph)) {
                if (const rtf::Picture* picture = batch.picture(run)) {
                    whole.addPicture(batch.format(run), *picture);
                } else if (const rtf::Object* object = batch.object(run)) {
                    whole.addObject(batch.format(run), *object);
                } else {
                    whole.addText(batch.format(run), batch.text(run));
                }
            }
            whole.endParagraph(batch.paragraphFormat(paragraph));
        }
        whole.setLastParagraphEnded(batch.lastParagraphEnded());
    }, 1);
    return whole;
}

void checkParagraphMeasures(const rtf::Document& document) {
    const double farthest = static_cast<double>(paragraphs::kMaxShownTwips) / paragraphs::kTwipsPerPixel;
    auto drawnWithinAPage = [farthest](double pixels) { return pixels >= -farthest && pixels <= farthest; };
    for (std::size_t index = 0; index < document.paragraphCount(); ++index) {
        const rtf::ParagraphFormat& format = document.paragraphFormat(index);
        const paragraphs::RtfIndents indents{format.leftIndent, format.firstIndent};
        const paragraphs::RecordIndents recordIndents = paragraphs::recordIndents(indents);
        if (paragraphs::rtfIndents(recordIndents) != indents) std::abort();
        const paragraphs::RecordSpacing recordSpacing = paragraphs::recordSpacing({format.lineSpacing, format.lineSpacingMultiple});
        if (paragraphs::recordSpacing(paragraphs::rtfSpacing(recordSpacing)) != recordSpacing) std::abort();
        if (!drawnWithinAPage(paragraphs::shownLeftMargin(recordIndents.startIndent, recordIndents.offset)) ||
            !drawnWithinAPage(paragraphs::shownFirstLineIndent(recordIndents.offset)) || !drawnWithinAPage(paragraphs::shownPixels(recordSpacing.spacing)) ||
            !drawnWithinAPage(paragraphs::shownPixels(format.rightIndent))) {
            std::abort();
        }
        const double percent = paragraphs::shownLinePercent(recordSpacing.spacing);
        if (percent < -static_cast<double>(paragraphs::kMaxShownTwentieths) * 5 || percent > static_cast<double>(paragraphs::kMaxShownTwentieths) * 5) std::abort();
        const int counted = static_cast<int>(std::min<std::size_t>(index, 1 << 30));
        if (paragraphs::listNumber(format.numbering->start, counted) < format.numbering->start) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    rtf::Document document;
    try {
        document = rtf::looksLikeRtf(bytes) ? rtf::readRtf(bytes) : rtf::readPlainText(bytes);
    } catch (const rtf::FormatError&) {
        return 0;
    }
    if (rtf::looksLikeRtf(bytes) && !(readInBatches(bytes) == document)) std::abort();
    checkParagraphMeasures(document);
    const std::string first = rtf::writeRtf(document);
    const rtf::Document again = rtf::readRtf(first);
    if (textOf(again) != textOf(document)) std::abort();
    if (rtf::writeRtf(again) != first) std::abort();
    rtf::writePlainText(document);
    return 0;
}
