// Reading RTF in batches of paragraphs, as the rich-text control loads a note: the batches
// put together are the document read whole, and a large text comes in more than one.

#include "rtf/HostileRtf.h"

#include "rtf/RtfReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What one read in batches gives: whole is rebuilt from every batch in order, so it can be
// compared with the document readRtf gives when the input is read in one go.
struct Batches {
    rtf::Document whole;  // the batches put together
    std::vector<std::size_t> sizes;  // paragraphs in each
    bool onlyLastUnended = true;  // no batch but the last has a paragraph left open
};

// readRtf hands each batch to the callback, which copies it run by run into whole, pictures and
// objects as such and the rest as text, each with its run's format.
Batches readInBatches(const std::string& bytes, std::size_t batchBytes) {
    Batches batches;
    rtf::readRtf(bytes, [&](const rtf::Document& batch) {
        // Checked before this batch is added: an earlier batch whose last paragraph was left open
        // would have split one paragraph between two batches.
        if (!batches.sizes.empty() && !batches.whole.lastParagraphEnded()) batches.onlyLastUnended = false;
        for (std::size_t paragraph = 0; paragraph < batch.paragraphCount(); ++paragraph) {
            for (const rtf::Run& run : batch.runs(paragraph)) {
                if (const rtf::Picture* picture = batch.picture(run)) {
                    batches.whole.addPicture(batch.format(run), *picture);
                } else if (const rtf::Object* object = batch.object(run)) {
                    batches.whole.addObject(batch.format(run), *object);
                } else {
                    batches.whole.addText(batch.format(run), batch.text(run));
                }
            }
            // Even the batch's last paragraph is ended here; whether that one was really ended is
            // then copied from the batch's own flag.
            batches.whole.endParagraph(batch.paragraphFormat(paragraph));
        }
        batches.whole.setLastParagraphEnded(batch.lastParagraphEnded());
        // One entry per callback, so the number of entries is the number of batches.
        batches.sizes.push_back(batch.paragraphCount());
    }, batchBytes);
    return batches;
}

TEST(RtfReadingInBatches, theBatchesTogetherAreTheDocumentReadWhole) {
    const struct {
        const char* name;
        std::string rtf;
    } cases[] = {
        {"empty", "{\\rtf1 }"},
        {"one ended paragraph", "{\\rtf1 a\\par}"},
        {"last paragraph not ended", "{\\rtf1 a\\par b}"},
        {"an empty last paragraph of its own format", "{\\rtf1 a\\par\\pard\\qc}"},
        {"a table row at the end", "{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row}"},
        {"an old-style list", "{\\rtf1{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\fi-360\\li360 one\\par{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}two\\par}"},
        {"prose of 1 MB", hostilertf::prose(1 << 20)},
    };
    // A batch of every paragraph, and batches as the control takes them.
    for (const std::size_t batchBytes : {std::size_t{1}, rtf::kBatchInputBytes}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", batches of " + std::to_string(batchBytes));
            const Batches batches = readInBatches(c.rtf, batchBytes);
            EXPECT_EQ(batches.whole, rtf::readRtf(c.rtf));
            EXPECT_TRUE(batches.onlyLastUnended);
        }
        for (hostilertf::Shape& shape : hostilertf::shapes()) {
            SCOPED_TRACE(std::string(shape.name) + ", batches of " + std::to_string(batchBytes));
            // The hostile shapes are compared for content only; whether a paragraph was left open
            // between batches is checked only for the listed cases.
            EXPECT_EQ(readInBatches(shape.rtf, batchBytes).whole, rtf::readRtf(shape.rtf));
        }
    }
}

TEST(RtfReadingInBatches, aLargeTextComesInManyBatchesOfParagraphs) {
    const std::string rtf = hostilertf::prose(1 << 20);
    const Batches batches = readInBatches(rtf, rtf::kBatchInputBytes);
    ASSERT_GT(batches.sizes.size(), 10u);
    // The last batch may hold no paragraph at all; each batch before it must hold at least one.
    for (std::size_t index = 0; index + 1 < batches.sizes.size(); ++index) EXPECT_GT(batches.sizes[index], 0u) << index;
}

TEST(RtfReadingInBatches, whatIsNotRtfIsRefusedBeforeAnyBatch) {
    int calls = 0;
    EXPECT_THROW(rtf::readRtf("plain text", [&](const rtf::Document&) { ++calls; }), rtf::FormatError);
    // No callback runs: the check that the input is RTF comes before any batch is handed out.
    EXPECT_EQ(calls, 0);
}

}  // namespace
