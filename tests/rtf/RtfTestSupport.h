#pragma once
// Small helpers shared by the RTF codec tests.

#include "platform/rtf/RtfDocument.h"

#include <QString>

#include <string>
#include <vector>

namespace rtftest {

// Paragraph texts joined by "|" (a trailing "|" when the last paragraph is ended).
std::string joinedText(const rtf::Document& document);

// The text runs of a document in order, one per entry.
std::vector<rtf::Run> textRuns(const rtf::Document& document);

// A one-paragraph document of plain runs.
rtf::Run textRun(const std::string& text, const rtf::CharFormat& format = {});
rtf::Document documentOf(std::vector<rtf::Paragraph> paragraphs, bool lastEnded = true);

QString fixtureFolder();  // the outside RTF fixtures, or empty when they are absent
QString binFolder();

}  // namespace rtftest
