#include "RtfTestSupport.h"

#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"

#include <gtest/gtest.h>

using namespace rtf;

namespace {

// A picture or object the input leaves open is no whole group: it is not kept verbatim, so
// that writing it back cannot swallow what follows.
TEST(RtfReaderEdges, groupsLeftOpenAreNotKeptVerbatim) {
    for (const std::string input : {"{\\rtf1 a{\\pict\\pngblip 0102", "{\\rtf1 a{\\object{\\result{\\pict\\wmetafile8 01}}"}) {
        const Document document = readRtf(input);
        const std::string first = writeRtf(document);
        EXPECT_EQ(writeRtf(readRtf(first)), first) << input;
        for (const Run& run : document.paragraphs.at(0).runs) {
            if (const auto* picture = std::get_if<Picture>(&run.content)) EXPECT_TRUE(picture->source.empty()) << input;
            if (const auto* object = std::get_if<Object>(&run.content)) EXPECT_TRUE(object->source.empty()) << input;
        }
    }
}

}  // namespace
