#pragma once
// Reads RTF into the neutral document, as the rich-edit window streams it in: text with its
// character and paragraph formatting, bullets and numbering (the old \pn form and Word's list
// tables), pictures and embedded objects. Tables read as text (cells by tab, rows by
// paragraph) so that no text is lost; destinations it does not know are skipped.

#include "rtf/RtfDocument.h"

#include <functional>
#include <stdexcept>
#include <string_view>

namespace rtf {

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Groups nested deeper than this share the state of the deepest kept group, and reading goes
// on: no document fails for its nesting, and the reader's stack stays small.
inline constexpr std::size_t kMaxGroupDepth = 1000;

// True when the bytes start with "{\rtf"; anything else is not RTF.
bool looksLikeRtf(std::string_view bytes);

// Throws FormatError for input that is not RTF or is longer than kMaxInputBytes. Unbalanced
// braces, an odd number of hex digits, a \bin longer than the input and any nesting depth are
// tolerated.
Document readRtf(std::string_view bytes);

// Takes a document in batches of paragraphs as it is read, so that a large text need not be
// held whole on its way somewhere else. Each batch is handed on once and then dropped; format
// indexes and references to formats mean the same in every batch. Every paragraph of a batch is
// ended but possibly the last batch's last, as Document::lastParagraphEnded tells; the last
// batch comes once the input is read and may have no paragraphs.
using ParagraphSink = std::function<void(const Document& batch)>;

// A batch is handed on at the first paragraph end after this much input.
inline constexpr std::size_t kBatchInputBytes = 64 * 1024;

// As readRtf above, handing the document to `sink` as it is read. FormatError comes before the
// first batch or not at all.
void readRtf(std::string_view bytes, const ParagraphSink& sink, std::size_t batchBytes = kBatchInputBytes);

}  // namespace rtf
