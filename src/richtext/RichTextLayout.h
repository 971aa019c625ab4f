#pragma once
// The rich-edit window's document layout. Qt's own keeps a laid-out QTextLayout for every
// paragraph, several hundred bytes each, however long the text; this one keeps a height per
// paragraph and lays out again, in a few reused layouts, only the paragraphs it draws or is asked
// about. It places lines exactly as Qt's layout does for the formats the window uses (margins
// that collapse between paragraphs, text indent, alignment, tabs, line height rules, wrapping at
// the page width or none). A long text is measured in the background from the top, with
// estimated heights below, and wherever the view or a caller needs it first.
//
// Qt's cursor moves and caret rectangle read the lines of a paragraph's own QTextLayout after
// asking for its bounding rectangle, so blockBoundingRect lays that paragraph out in place;
// paragraphs holding pictures or objects use their own layout too, which alone can size them.

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace richedit {

class RichTextLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    explicit RichTextLayout(QTextDocument* document);
    ~RichTextLayout() override;

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // A paragraph's first line: where the paragraph's layout stands and where its lines end
    // (document coordinates), the line's top within it and its ascent. None while the page has no
    // width.
    struct FirstLine {
        QPointF position;
        double bottom = 0;
        double y = 0;
        double ascent = 0;
    };
    std::optional<FirstLine> firstLine(const QTextBlock& block) const;
    // True once every paragraph has been measured at the current width.
    bool isComplete() const;

protected:
    void documentChanged(int from, int removed, int added) override;
    void resizeInlineObject(QTextInlineObject item, int position, const QTextFormat& format) override;

private:
    struct Lines;
    class Sums;
    // What a format's font gives a line, and the characters it draws itself (Latin, Greek and
    // Cyrillic, each checked).
    struct FontMetrics {
        QTextCharFormat format;
        bool usable = false;
        double ascent = 0;
        double descent = 0;
        double leading = 0;
        double maxWidth = 0;
        std::bitset<0x500> covered;
    };

    // True when the page has a width; brings the paragraphs' records to the text's count first.
    bool hasPage() const;
    void sync() const;
    double pageWidth() const;
    double margin() const;
    // The top of a paragraph's slot (its collapsed top margin included), document coordinates.
    double slotTop(int index) const;
    double marginBefore(const QTextBlock& block) const;
    // Where a measured paragraph's layout stands.
    QPointF layoutPosition(const QTextBlock& block) const;
    bool needsOwnLayout(const QTextBlock& block) const;
    // Measures the paragraph at its current width (in its own layout, from its fonts' metrics or
    // in a reused layout); returns the change of its slot's height.
    double measure(const QTextBlock& block) const;
    // The laid-out lines of a paragraph, measured first when it is not.
    QTextLayout& layoutOf(const QTextBlock& block) const;
    void setContent(QTextLayout& layout, const QTextBlock& block) const;
    QTextLayout& cachedLayout(const QTextBlock& block, bool* fresh) const;
    Lines layLines(QTextLayout& layout, const QTextBlock& block) const;
    std::optional<Lines> singleLine(const QTextBlock& block) const;
    const FontMetrics* metricsOf(int index, const QTextCharFormat& format) const;
    // Measures the paragraphs that meet [top, bottom] until their places are final.
    void measureArea(double top, double bottom) const;
    void setHeight(int index, double height) const;
    void measureInBackground();
    void scheduleSizeCheck() const;
    void checkSize() const;
    void drawBlock(QPainter* painter, const PaintContext& context, const QTextBlock& block) const;
    int hitBlock(const QTextBlock& block, const QPointF& point, Qt::HitTestAccuracy accuracy, int* position) const;

    enum State : std::uint8_t { Measured = 1, OwnLayout = 2 };

    mutable std::vector<double> heights_;
    mutable std::vector<float> widths_;  // the right edge of each paragraph's text, within the margins
    mutable float widest_ = 0;
    mutable bool widestKnown_ = true;
    mutable std::vector<std::uint8_t> states_;
    mutable std::unique_ptr<Sums> sums_;
    mutable std::size_t unmeasured_ = 0;
    mutable std::size_t nextToMeasure_ = 0;
    mutable double estimate_ = 0;
    mutable QSizeF reportedSize_;
    mutable bool sizeCheckPending_ = false;
    // The paragraphs whose own layout holds lines we laid out, by Qt's lasting handle of a
    // paragraph (its number shifts with every paragraph added or removed above it).
    mutable std::unordered_set<int> ownLines_;
    mutable std::unordered_map<int, std::unique_ptr<QTextLayout>> cache_;
    mutable std::unordered_map<int, FontMetrics> metrics_;
    mutable QTextLayout measuring_;
    QTimer background_;
    std::unique_ptr<QTextDocument> imageHandlerSource_;
};

}  // namespace richedit
