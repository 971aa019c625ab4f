#include "richtext/RichTextLayout.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace richedit {

namespace {

// Qt's layout places everything in 1/64 pixel steps, each value cut to its step.
double fixed(double value) { return static_cast<int>(value * 64) / 64.0; }

// A paragraph's side margin as Qt's layout takes it: a negative one as none.
double sideMargin(double value) { return std::max(0.0, fixed(value)); }

// How long a change is measured before it returns, so that the caret and the scroll range are
// right at once; the rest of a larger change is measured where it is shown and in the background.
constexpr auto kMeasuredAtOnce = std::chrono::milliseconds(10);
constexpr std::size_t kCachedLayouts = 128;
constexpr auto kSlice = std::chrono::milliseconds(20);

}  // namespace

struct RichTextLayout::Lines {
    double advance = 0;  // from the layout's top to where the next paragraph's margin starts
    double right = 0;    // the text's right edge, right margin included
};

// Running sums of the paragraphs' heights (a Fenwick tree): the top of a paragraph and the
// paragraph at a height, each in log time.
class RichTextLayout::Sums {
public:
    explicit Sums(const std::vector<double>& heights) : tree_(heights.size() + 1, 0.0) {
        for (std::size_t i = 0; i < heights.size(); ++i) {
            tree_[i + 1] += heights[i];
            const std::size_t parent = (i + 1) + ((i + 1) & (~(i + 1) + 1));
            if (parent < tree_.size()) tree_[parent] += tree_[i + 1];
        }
    }
    void add(std::size_t index, double delta) {
        for (std::size_t i = index + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
    }
    // The sum of the first `count` heights.
    double before(std::size_t count) const {
        double sum = 0;
        for (std::size_t i = count; i > 0; i -= i & (~i + 1)) sum += tree_[i];
        return sum;
    }
    // The index of the first height whose end lies below `y`; the last when none does.
    std::size_t at(double y) const {
        std::size_t position = 0;
        std::size_t step = 1;
        while (step * 2 < tree_.size()) step *= 2;
        for (; step > 0; step /= 2) {
            if (position + step < tree_.size() && tree_[position + step] <= y) {
                position += step;
                y -= tree_[position];
            }
        }
        return std::min(position, tree_.size() - 2);
    }

private:
    std::vector<double> tree_;
};

RichTextLayout::RichTextLayout(QTextDocument* document)
    : QAbstractTextDocumentLayout(document), imageHandlerSource_(std::make_unique<QTextDocument>()) {
    // Pictures are drawn by Qt's own image handler, which its default layout owns.
    if (auto* images = dynamic_cast<QObject*>(imageHandlerSource_->documentLayout()->handlerForObject(QTextFormat::ImageObject)))
        registerHandler(QTextFormat::ImageObject, images);
    const QFontMetricsF metrics(document->defaultFont());
    estimate_ = std::ceil(metrics.ascent() + metrics.descent() + std::max(metrics.leading(), 0.0));
    const auto count = static_cast<std::size_t>(document->blockCount());
    heights_.assign(count, estimate_);
    widths_.assign(count, 0.0F);
    states_.assign(count, 0);
    unmeasured_ = count;
    sums_ = std::make_unique<Sums>(heights_);
    background_.setInterval(0);
    connect(&background_, &QTimer::timeout, this, &RichTextLayout::measureInBackground);
}

RichTextLayout::~RichTextLayout() = default;

bool RichTextLayout::hasPage() const {
    sync();
    return !document()->pageSize().isNull();
}

void RichTextLayout::sync() const {
    const auto count = static_cast<std::size_t>(document()->blockCount());
    if (count == heights_.size()) return;
    // Asked while the text changes, before Qt reports the change: every paragraph is estimated
    // afresh.
    heights_.assign(count, estimate_);
    widths_.assign(count, 0.0F);
    states_.assign(count, 0);
    widestKnown_ = false;
    unmeasured_ = count;
    nextToMeasure_ = 0;
    sums_ = std::make_unique<Sums>(heights_);
}

double RichTextLayout::pageWidth() const { return document()->pageSize().width(); }

double RichTextLayout::margin() const { return fixed(document()->documentMargin()); }

double RichTextLayout::slotTop(int index) const { return margin() + sums_->before(static_cast<std::size_t>(index)); }

double RichTextLayout::marginBefore(const QTextBlock& block) const {
    const QTextBlock previous = block.previous();
    if (!previous.isValid()) return 0;
    return fixed(std::max(block.blockFormat().topMargin(), previous.blockFormat().bottomMargin()));
}

QPointF RichTextLayout::layoutPosition(const QTextBlock& block) const {
    return {margin(), slotTop(block.blockNumber()) + marginBefore(block)};
}

bool RichTextLayout::needsOwnLayout(const QTextBlock& block) const {
    if (states_[static_cast<std::size_t>(block.blockNumber())] & OwnLayout) return true;
    // A standalone layout cannot size pictures and objects.
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().objectType() != QTextFormat::NoObject) return true;
    }
    return false;
}

void RichTextLayout::resizeInlineObject(QTextInlineObject item, int position, const QTextFormat& format) {
    const QTextCharFormat character = format.toCharFormat();
    QTextObjectInterface* handler = handlerForObject(character.objectType());
    if (!handler) return;
    const QSizeF size = handler->intrinsicSize(document(), position, format);
    item.setWidth(size.width());
    if (character.verticalAlignment() == QTextCharFormat::AlignMiddle) {
        const QFontMetrics metrics(character.font());
        const double halfX = metrics.xHeight() / 2.0;
        item.setAscent((size.height() + halfX) / 2.0);
        item.setDescent((size.height() - halfX) / 2.0);
    } else {
        item.setDescent(0);
        item.setAscent(size.height());
    }
}

// Lines placed as Qt's document layout places them, relative to the layout's position.
RichTextLayout::Lines RichTextLayout::layLines(QTextLayout& layout, const QTextBlock& block) const {
    const QTextBlockFormat format = block.blockFormat();
    const QTextDocument& text = *document();
    const Qt::LayoutDirection direction = block.textDirection();
    QTextOption option = text.defaultTextOption();
    option.setTextDirection(direction);
    option.setTabs(format.tabPositions());
    const Qt::Alignment alignment = format.hasProperty(QTextFormat::BlockAlignment) ? format.alignment() : text.defaultTextOption().alignment();
    option.setAlignment(QStyle::visualAlignment(direction, alignment));
    if (format.nonBreakableLines() || pageWidth() < 0) option.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(option);
    const bool wordOrAnywhere = option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;

    const double xLeft = margin();
    const double xRight = xLeft + std::max(0.0, fixed(pageWidth()) - 2 * margin());
    const double leftMargin = sideMargin(format.leftMargin());
    const double rightMargin = sideMargin(format.rightMargin());
    const double left = xLeft + leftMargin;
    const double right = xRight - rightMargin;
    const QTextBlockFormat::LineHeightTypes heightType = static_cast<QTextBlockFormat::LineHeightTypes>(format.lineHeightType());

    Lines lines;
    double y = 0;
    double lastLine = 0;
    double lastBox = 0;
    bool first = true;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLeadingIncluded(true);
        double lineLeft = left;
        double lineRight = right;
        if (first) {
            const double indent = fixed(format.textIndent());
            if (direction == Qt::LeftToRight) {
                lineLeft += indent;
            } else {
                lineRight -= indent;
            }
            first = false;
        }
        const double width = lineRight - lineLeft;
        line.setLineWidth(width);
        if (fixed(line.naturalTextWidth()) > width) {
            line.setLineWidth(width);
            if (fixed(line.naturalTextWidth()) > width) {
                if (wordOrAnywhere) {
                    option.setWrapMode(QTextOption::WrapAnywhere);
                    layout.setTextOption(option);
                }
                line.setLineWidth(std::max(line.naturalTextWidth(), width));
                if (wordOrAnywhere) {
                    option.setWrapMode(QTextOption::WordWrap);
                    layout.setTextOption(option);
                }
            }
        }
        const double lineHeight = fixed(format.lineHeight(std::ceil(line.ascent() + line.descent() + line.leading()), 1.0));
        double adjustment = 0;
        if (heightType == QTextBlockFormat::FixedHeight) {
            adjustment = fixed(line.ascent() + std::max(line.leading(), 0.0)) - std::trunc(lineHeight * 64 * 4 / 5) / 64.0;
        } else if (heightType == QTextBlockFormat::MinimumHeight) {
            adjustment = fixed(line.height()) - lineHeight;
        }
        line.setPosition(QPointF(lineLeft - xLeft, y - adjustment));
        y += lineHeight;
        // The last line takes the height of its own box, its leading included.
        lastLine = lineHeight;
        lastBox = fixed(format.lineHeight(std::ceil(line.height()), 1.0));
        // Qt counts a negative right margin here, though not in the line's width.
        lines.right = std::max(lines.right, fixed(line.x() + line.naturalTextWidth()) + fixed(format.rightMargin()));
    }
    layout.endLayout();
    lines.advance = y - lastLine + lastBox;
    return lines;
}

// A standalone layout holding a paragraph's text in its formats.
void RichTextLayout::setContent(QTextLayout& layout, const QTextBlock& block) const {
    const QString text = block.text();
    layout.setText(text);
    // An empty paragraph is as tall as its paragraph mark's font.
    layout.setFont(text.isEmpty() ? block.charFormat().font() : document()->defaultFont());
    layout.setFormats(block.textFormats());
}

QTextLayout& RichTextLayout::cachedLayout(const QTextBlock& block, bool* fresh) const {
    auto found = cache_.find(block.blockNumber());
    if (found != cache_.end()) {
        *fresh = false;
        return *found->second;
    }
    if (cache_.size() >= kCachedLayouts) cache_.clear();
    auto layout = std::make_unique<QTextLayout>();
    setContent(*layout, block);
    layout->setCacheEnabled(true);
    *fresh = true;
    return *cache_.emplace(block.blockNumber(), std::move(layout)).first->second;
}

// The lines of a paragraph that provably fits on one line, from its fonts' metrics alone: every
// character drawn by its own font (no fallback font changes the line's height), no tab, and the
// widest advance of its fonts times its length within the line's width.
std::optional<RichTextLayout::Lines> RichTextLayout::singleLine(const QTextBlock& block) const {
    const QTextBlockFormat format = block.blockFormat();
    if (format.nonBreakableLines()) return std::nullopt;
    double ascent = 0;
    double descent = 0;
    double leadingTop = 0;  // the greatest ascent plus leading
    double widest = 0;
    const QString text = block.text();
    auto take = [&](const FontMetrics& metrics) {
        ascent = std::max(ascent, metrics.ascent);
        descent = std::max(descent, metrics.descent);
        leadingTop = std::max(leadingTop, metrics.ascent + metrics.leading);
    };
    if (text.isEmpty()) {
        const FontMetrics* metrics = metricsOf(block.charFormatIndex(), block.charFormat());
        if (!metrics) return std::nullopt;
        take(*metrics);
    } else {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const FontMetrics* metrics = metricsOf(fragment.charFormatIndex(), fragment.charFormat());
            if (!metrics) return std::nullopt;
            const int from = fragment.position() - block.position();
            for (int i = from; i < from + fragment.length(); ++i) {
                const char16_t c = text[i].unicode();
                if (c >= metrics->covered.size() || !metrics->covered[c]) return std::nullopt;
            }
            widest += fragment.length() * metrics->maxWidth;
            take(*metrics);
        }
    }
    const double available = std::max(0.0, fixed(pageWidth()) - 2 * margin()) - sideMargin(format.leftMargin()) - sideMargin(format.rightMargin()) -
                             fixed(format.textIndent());
    if (pageWidth() < 0 || widest >= available) return std::nullopt;
    const double leading = leadingTop - ascent;
    Lines lines;
    lines.advance = fixed(format.lineHeight(std::ceil(ascent + descent + std::max(leading, 0.0)), 1.0));
    return lines;
}

const RichTextLayout::FontMetrics* RichTextLayout::metricsOf(int index, const QTextCharFormat& format) const {
    auto found = metrics_.find(index);
    if (found == metrics_.end() || found->second.format != format) {
        FontMetrics metrics;
        metrics.format = format;
        // Raised, lowered and spaced text is placed by Qt's shaping alone.
        metrics.usable = format.verticalAlignment() == QTextCharFormat::AlignNormal && !format.hasProperty(QTextFormat::FontLetterSpacing) &&
                         !format.hasProperty(QTextFormat::FontWordSpacing) && format.objectType() == QTextFormat::NoObject;
        const QFont font = format.font().resolve(document()->defaultFont());
        const QFontMetricsF shown(font);
        metrics.ascent = shown.ascent();
        metrics.descent = shown.descent();
        metrics.leading = shown.leading();
        metrics.maxWidth = shown.maxWidth();
        for (char16_t c = 0x20; c < metrics.covered.size(); ++c) {
            const QChar character(c);
            const QChar::Script script = character.script();
            metrics.covered[c] = character.isPrint() && (script == QChar::Script_Common || script == QChar::Script_Latin || script == QChar::Script_Greek ||
                                                         script == QChar::Script_Cyrillic) &&
                                 shown.inFont(character);
        }
        found = metrics_.insert_or_assign(index, std::move(metrics)).first;
    }
    return found->second.usable ? &found->second : nullptr;
}

double RichTextLayout::measure(const QTextBlock& block) const {
    const auto index = static_cast<std::size_t>(block.blockNumber());
    Lines lines;
    if (needsOwnLayout(block)) {
        states_[index] |= OwnLayout;
        ownLines_.insert(block.fragmentIndex());
        lines = layLines(*block.layout(), block);
    } else if (const auto single = singleLine(block)) {
        lines = *single;
    } else {
        setContent(measuring_, block);
        lines = layLines(measuring_, block);
    }
    if (!(states_[index] & Measured)) {
        states_[index] |= Measured;
        --unmeasured_;
    }
    const double height = block.isVisible() ? marginBefore(block) + lines.advance : 0.0;
    const float old = std::exchange(widths_[index], static_cast<float>(lines.right));
    if (widths_[index] >= widest_) {
        widest_ = widths_[index];
    } else if (old >= widest_) {
        widestKnown_ = false;
    }
    const double delta = height - heights_[index];
    setHeight(static_cast<int>(index), height);
    return delta;
}

void RichTextLayout::setHeight(int index, double height) const {
    const auto at = static_cast<std::size_t>(index);
    const double delta = height - heights_[at];
    if (delta == 0) return;
    heights_[at] = height;
    sums_->add(at, delta);
    scheduleSizeCheck();
}

QTextLayout& RichTextLayout::layoutOf(const QTextBlock& block) const {
    const auto index = static_cast<std::size_t>(block.blockNumber());
    if (needsOwnLayout(block)) {
        QTextLayout& own = *block.layout();
        if (!(states_[index] & Measured) || !(states_[index] & OwnLayout) || own.lineCount() == 0) measure(block);
        own.setPosition(layoutPosition(block));
        return own;
    }
    if (!(states_[index] & Measured)) measure(block);
    bool fresh = false;
    QTextLayout& layout = cachedLayout(block, &fresh);
    if (fresh) layLines(layout, block);
    layout.setPosition(layoutPosition(block));
    return layout;
}

void RichTextLayout::measureArea(double top, double bottom) const {
    if (!hasPage() || heights_.empty()) return;
    // A paragraph measured above the area moves the area's paragraphs; measuring goes on from
    // the first one at the area's top until every paragraph down to its bottom is measured.
    for (;;) {
        bool changed = false;
        std::size_t index = sums_->at(std::max(0.0, top - margin()));
        QTextBlock block = document()->findBlockByNumber(static_cast<int>(index));
        for (; block.isValid(); block = block.next(), ++index) {
            if (slotTop(static_cast<int>(index)) > bottom) break;
            if (!(states_[index] & Measured)) {
                if (measure(block) != 0) changed = true;
            }
        }
        if (!changed) return;
    }
}

void RichTextLayout::documentChanged(int from, int, int added) {
    QTextDocument& text = *document();
    cache_.clear();
    // The default font may have changed, and with it every format's font.
    metrics_.clear();
    const std::size_t count = static_cast<std::size_t>(text.blockCount());
    const QTextBlock firstBlock = text.findBlock(from);
    const std::size_t first = firstBlock.isValid() ? static_cast<std::size_t>(firstBlock.blockNumber()) : count - 1;
    const QTextBlock lastBlock = text.findBlock(from + added);
    const std::size_t last = lastBlock.isValid() ? static_cast<std::size_t>(lastBlock.blockNumber()) : count - 1;
    const std::size_t newSpan = last - first + 1;
    const auto difference = static_cast<std::ptrdiff_t>(count) - static_cast<std::ptrdiff_t>(heights_.size());
    if (difference != 0) {
        // The paragraphs that stayed keep their heights as estimates; the new ones are estimated.
        const std::size_t kept = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(newSpan) - std::max<std::ptrdiff_t>(difference, 0)));
        const std::size_t at = std::min(first + kept, heights_.size());
        if (difference > 0) {
            heights_.insert(heights_.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::size_t>(difference), estimate_);
            widths_.insert(widths_.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::size_t>(difference), 0.0F);
            states_.insert(states_.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::size_t>(difference), std::uint8_t{0});
            unmeasured_ += static_cast<std::size_t>(difference);
        } else {
            const auto gone = static_cast<std::size_t>(-difference);
            for (std::size_t i = at; i < at + gone; ++i) {
                if (!(states_[i] & Measured)) --unmeasured_;
            }
            heights_.erase(heights_.begin() + static_cast<std::ptrdiff_t>(at), heights_.begin() + static_cast<std::ptrdiff_t>(at + gone));
            widths_.erase(widths_.begin() + static_cast<std::ptrdiff_t>(at), widths_.begin() + static_cast<std::ptrdiff_t>(at + gone));
            states_.erase(states_.begin() + static_cast<std::ptrdiff_t>(at), states_.begin() + static_cast<std::ptrdiff_t>(at + gone));
            widestKnown_ = false;
        }
        sums_ = std::make_unique<Sums>(heights_);
    }
    // The changed paragraphs, and the one after them whose top margin collapses with theirs.
    const std::size_t end = std::min(last + 2, count);
    for (std::size_t i = first; i < end; ++i) {
        if (states_[i] & Measured) {
            states_[i] &= static_cast<std::uint8_t>(~Measured);
            ++unmeasured_;
        }
        // A wrapped paragraph's width at another page or of another text would widen the page
        // until it is measured.
        if (pageWidth() >= 0 && widths_[i] != 0) {
            widths_[i] = 0;
            widestKnown_ = false;
        }
    }
    // Qt reads a paragraph's own lines without asking first when it has any: lines laid out for
    // the text or width before the change must go. Qt reports a paste up to the start of the
    // paragraph after it, whose records then stand for another one, so every paragraph of the
    // change is cleared, whatever its records say. Only those laid out in place are asked: asking
    // another for its layout would make Qt keep one for it from then on.
    QTextBlock changed = firstBlock.isValid() ? firstBlock : text.lastBlock();
    for (std::size_t i = first; i < end && changed.isValid() && !ownLines_.empty(); ++i, changed = changed.next()) {
        if (ownLines_.count(changed.fragmentIndex()) && changed.layout()->lineCount() > 0) changed.layout()->clearLayout();
    }
    nextToMeasure_ = std::min(nextToMeasure_, first);
    if (!hasPage()) return;
    const auto start = std::chrono::steady_clock::now();
    QTextBlock block = firstBlock.isValid() ? firstBlock : text.lastBlock();
    for (std::size_t i = first; i < end && block.isValid(); ++i, block = block.next()) {
        measure(block);
        if ((i - first) % 32 == 31 && std::chrono::steady_clock::now() - start > kMeasuredAtOnce) break;
    }
    if (unmeasured_ > 0) background_.start();
    checkSize();
    emit update(QRectF(0, slotTop(static_cast<int>(first)), 1e9, 1e9));
}

void RichTextLayout::measureInBackground() {
    if (!hasPage() || unmeasured_ == 0) {
        background_.stop();
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    while (nextToMeasure_ < states_.size() && states_[nextToMeasure_] & Measured) ++nextToMeasure_;
    if (nextToMeasure_ >= states_.size()) {
        nextToMeasure_ = 0;
        while (nextToMeasure_ < states_.size() && states_[nextToMeasure_] & Measured) ++nextToMeasure_;
    }
    std::size_t index = nextToMeasure_;
    QTextBlock block = document()->findBlockByNumber(static_cast<int>(index));
    int sinceClock = 0;
    std::optional<double> moved;  // where the first paragraph whose height changed starts
    std::vector<double> sample;
    for (; block.isValid() && index < states_.size(); block = block.next(), ++index) {
        if (!(states_[index] & Measured)) {
            if (measure(block) != 0 && !moved) moved = slotTop(static_cast<int>(index));
            if (sample.size() < 1024) sample.push_back(heights_[index]);
        }
        if (++sinceClock == 64) {
            sinceClock = 0;
            if (std::chrono::steady_clock::now() - start > kSlice) {
                ++index;
                break;
            }
        }
    }
    nextToMeasure_ = index;
    // While a text is mostly unmeasured, the usual height of what was just measured is the better
    // estimate for the rest (a height that occurs, so a text of like paragraphs is estimated
    // exactly, and in Qt's 1/64 pixel steps, so that the running sums stay exact).
    if (!sample.empty() && unmeasured_ * 2 > states_.size()) {
        const auto middle = sample.begin() + static_cast<std::ptrdiff_t>(sample.size() / 2);
        std::nth_element(sample.begin(), middle, sample.end());
        if (*middle != estimate_) {
            estimate_ = *middle;
            for (std::size_t i = 0; i < heights_.size(); ++i) {
                if (!(states_[i] & Measured)) heights_[i] = estimate_;
            }
            sums_ = std::make_unique<Sums>(heights_);
            moved = 0.0;
        }
    }
    if (unmeasured_ == 0) background_.stop();
    checkSize();
    if (moved) emit update(QRectF(0, *moved, 1e9, 1e9));
}

void RichTextLayout::scheduleSizeCheck() const {
    if (sizeCheckPending_) return;
    sizeCheckPending_ = true;
    QTimer::singleShot(0, this, [this] { checkSize(); });
}

void RichTextLayout::checkSize() const {
    sizeCheckPending_ = false;
    const QSizeF size = documentSize();
    if (size == reportedSize_) return;
    reportedSize_ = size;
    emit const_cast<RichTextLayout*>(this)->documentSizeChanged(size);
}

bool RichTextLayout::isComplete() const { return unmeasured_ == 0; }

QSizeF RichTextLayout::documentSize() const {
    if (!hasPage()) return {};
    if (!widestKnown_) {
        widest_ = widths_.empty() ? 0.0F : *std::max_element(widths_.begin(), widths_.end());
        widestKnown_ = true;
    }
    const double width = std::max(pageWidth(), widest_ + 2 * margin());
    return {width, sums_->before(heights_.size()) + 2 * margin()};
}

int RichTextLayout::pageCount() const { return 1; }

QRectF RichTextLayout::frameBoundingRect(QTextFrame*) const { return QRectF(QPointF(0, 0), documentSize()); }

QRectF RichTextLayout::blockBoundingRect(const QTextBlock& block) const {
    if (!hasPage() || !block.isValid() || !block.isVisible()) return {};
    // Qt reads the paragraph's own lines after asking for its rectangle.
    states_[static_cast<std::size_t>(block.blockNumber())] |= OwnLayout;
    QTextLayout& layout = layoutOf(block);
    QRectF rect = layout.boundingRect();
    rect.moveTopLeft(layout.position());
    return rect;
}

std::optional<RichTextLayout::FirstLine> RichTextLayout::firstLine(const QTextBlock& block) const {
    if (!hasPage() || !block.isValid()) return std::nullopt;
    measureArea(slotTop(block.blockNumber()), slotTop(block.blockNumber()));
    QTextLayout& layout = layoutOf(block);
    if (layout.lineCount() == 0) return std::nullopt;
    const QTextLine line = layout.lineAt(0);
    return FirstLine{layout.position(), layout.position().y() + layout.boundingRect().bottom(), line.y(), line.ascent()};
}

void RichTextLayout::draw(QPainter* painter, const PaintContext& context) {
    if (!hasPage()) return;
    const QRectF area = context.clip.isValid() ? context.clip : QRectF(QPointF(0, 0), documentSize());
    measureArea(area.top(), area.bottom());
    std::size_t index = sums_->at(std::max(0.0, area.top() - margin()));
    // A line taller than its place (a fixed line height) reaches into the paragraph above.
    if (index > 0) --index;
    for (QTextBlock block = document()->findBlockByNumber(static_cast<int>(index)); block.isValid(); block = block.next()) {
        if (slotTop(block.blockNumber()) > area.bottom() + 1) {
            drawBlock(painter, context, block);
            break;
        }
        drawBlock(painter, context, block);
    }
}

// A paragraph drawn as Qt's layout draws it: its selections, then its text, then the caret.
void RichTextLayout::drawBlock(QPainter* painter, const PaintContext& context, const QTextBlock& block) const {
    if (!block.isVisible()) return;
    QTextLayout& layout = layoutOf(block);
    QRectF bounds = layout.boundingRect();
    bounds.translate(layout.position());
    if (context.clip.isValid() && (bounds.bottom() < context.clip.y() || bounds.top() > context.clip.bottom())) return;
    const QTextBlockFormat format = block.blockFormat();
    const QBrush background = format.background();
    if (background != Qt::NoBrush) {
        QRectF rect = bounds;
        if (pageWidth() <= 0) rect.setRight(documentSize().width() - margin());
        painter->save();
        painter->setBrushOrigin(bounds.topLeft());
        painter->fillRect(rect, background);
        painter->restore();
    }
    QList<QTextLayout::FormatRange> selections;
    const int position = block.position();
    const int length = block.length();
    for (const Selection& selection : context.selections) {
        const int start = selection.cursor.selectionStart() - position;
        const int end = selection.cursor.selectionEnd() - position;
        if (start < length && end > 0 && end > start) {
            selections.append({start, end - start, selection.format});
        } else if (!selection.cursor.hasSelection() && selection.format.hasProperty(QTextFormat::FullWidthSelection) &&
                   block.contains(selection.cursor.position())) {
            const QTextLine line = layout.lineForTextPosition(selection.cursor.position() - position);
            QTextLayout::FormatRange range;
            range.start = line.textStart();
            range.length = line.textLength();
            if (range.start + range.length == length - 1) ++range.length;
            range.format = selection.format;
            selections.append(range);
        }
    }
    const QPen pen = painter->pen();
    painter->setPen(context.palette.color(QPalette::Text));
    // Qt's layout clips what a paragraph draws between the page's side margins (the mark of a
    // selected paragraph end past the right edge included), but not at its top and bottom
    // margins, into which a picture taller than its line reaches.
    const QRectF page = QRectF(QPointF(0, 0), documentSize()).adjusted(margin(), 0, -margin(), 0);
    layout.draw(painter, QPointF(), selections, context.clip.isValid() ? context.clip & page : page);
    if ((context.cursorPosition >= position && context.cursorPosition < position + length) ||
        (context.cursorPosition < -1 && !layout.preeditAreaText().isEmpty())) {
        int caret = context.cursorPosition;
        caret = caret < -1 ? layout.preeditAreaPosition() - (caret + 2) : caret - position;
        const QVariant width = property("cursorWidth");
        layout.drawCursor(painter, QPointF(), caret, width.isValid() ? width.toInt() : 1);
    }
    painter->setPen(pen);
}

int RichTextLayout::hitBlock(const QTextBlock& block, const QPointF& point, Qt::HitTestAccuracy accuracy, int* position) const {
    enum { Before, After, Inside, Exact };
    // A point more than Qt's 1/64 pixel step below the paragraph before belongs to this one.
    // (Its layout is asked for first: asking for another may drop a cached one.)
    const QTextBlock previous = block.previous();
    std::optional<double> top;
    if (previous.isValid()) {
        const QTextLayout& above = layoutOf(previous);
        top = above.position().y() + above.boundingRect().bottom() + 1.0 / 64;
    }
    const QTextLayout& layout = layoutOf(block);
    QRectF bounds = layout.boundingRect();
    bounds.translate(layout.position());
    *position = block.position();
    if (!top) top = bounds.top() - block.blockFormat().topMargin();
    if (point.y() < *top) return Before;
    if (point.y() > bounds.bottom()) {
        *position += block.length() - 1;
        return After;
    }
    const QPointF inside = point - layout.position();
    int hit = Inside;
    int offset = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const QRectF rect = line.naturalTextRect();
        if (rect.top() > inside.y()) {
            offset = std::min(offset, line.textStart());
        } else if (rect.bottom() <= inside.y()) {
            offset = std::max(offset, line.textStart() + line.textLength());
        } else {
            if (rect.left() <= inside.x() && rect.right() >= inside.x()) hit = Exact;
            offset = accuracy == Qt::ExactHit ? line.xToCursor(inside.x(), QTextLine::CursorOnCharacter) : line.xToCursor(inside.x());
            break;
        }
    }
    *position += offset;
    return hit;
}

int RichTextLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const {
    enum { Before, After, Inside, Exact };
    if (!hasPage()) return -1;
    measureArea(point.y() - 1, point.y() + 1);
    const std::size_t index = sums_->at(std::max(0.0, point.y() - margin()));
    // Qt's layout asks every paragraph in order and takes the first that holds the point, or else
    // the end of the last one above it; only the neighbours of the paragraph at the point can.
    int position = 0;
    int hit = Before;
    QTextBlock block = document()->findBlockByNumber(static_cast<int>(index > 0 ? index - 1 : 0));
    if (index > 0) {
        // Every paragraph above the one before ends above the point.
        const QTextBlock before = block.previous();
        if (before.isValid()) {
            position = before.position() + before.length() - 1;
            hit = After;
        }
    }
    QTextBlock hitIn;
    for (int n = 0; n < 3 && block.isValid(); ++n, block = block.next()) {
        int at = -1;
        const int result = hitBlock(block, point, accuracy, &at);
        if (result >= Inside) {
            hit = result;
            position = at;
            hitIn = block;
            break;
        }
        if (result == Before && at < position) {
            position = at;
            hit = result;
        } else if (result == After && at > position) {
            position = at;
            hit = result;
        }
    }
    if (accuracy == Qt::ExactHit && hit < Exact) return -1;
    int lastPosition = document()->characterCount() - 1;
    if (hitIn.isValid() && states_[static_cast<std::size_t>(hitIn.blockNumber())] & OwnLayout)
        lastPosition += static_cast<int>(hitIn.layout()->preeditAreaText().size());
    return std::clamp(position, 0, lastPosition);
}

}  // namespace richedit
