#pragma once
// The platform's rich-edit window, over QTextEdit: one call per message the rich-text control
// sends, with the window's field meanings, bit values and twips, and its notifications as
// virtual calls that the event mask lets through. Exact twips, charsets and the other fields Qt
// has no place for live as properties of the text's formats, so a value reads back as written.
//
// Positions count characters as the window does: a paragraph end is one character ("\r" in
// text read back), a line break inside a paragraph is "\v", a picture or object is U+FFFC.
// A line is a paragraph: Qt lays text out lazily and by the window's width, so wrapped lines
// would change with the window and split a paragraph wherever it wraps.

#include "richtext/RichEditRecords.h"

#include <QMimeData>
#include <QPointer>
#include <QTextEdit>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QDrag;
class QPainter;
class QTextCharFormat;
class QTextCursor;

namespace richedit {

// Event mask (EM_SETEVENTMASK).
inline constexpr std::uint32_t ENM_CHANGE = 0x00000001;
inline constexpr std::uint32_t ENM_REQUESTRESIZE = 0x00040000;
inline constexpr std::uint32_t ENM_SELCHANGE = 0x00080000;
inline constexpr std::uint32_t ENM_PROTECTED = 0x00200000;
inline constexpr std::uint32_t ENM_LINK = 0x04000000;

// Options (EM_SETOPTIONS).
inline constexpr std::uint32_t ECO_AUTOWORDSELECTION = 0x00000001;
inline constexpr int ECOOP_SET = 1;
inline constexpr int ECOOP_OR = 2;
inline constexpr int ECOOP_AND = 3;
inline constexpr int ECOOP_XOR = 4;

// Text mode (EM_SETTEXTMODE).
inline constexpr int TM_PLAINTEXT = 1;
inline constexpr int TM_RICHTEXT = 2;
inline constexpr int TM_SINGLELEVELUNDO = 4;
inline constexpr int TM_MULTILEVELUNDO = 8;

// Stream formats (EM_STREAMIN, EM_STREAMOUT).
inline constexpr int SF_TEXT = 0x0001;
inline constexpr int SF_RTF = 0x0002;
inline constexpr int SF_RTFNOOBJS = 0x0003;
inline constexpr int SF_UNICODE = 0x0010;
inline constexpr int SFF_PLAINRTF = 0x4000;
inline constexpr int SFF_SELECTION = 0x8000;

// Find flags (EM_FINDTEXTEX).
inline constexpr int FR_DOWN = 0x1;
inline constexpr int FR_WHOLEWORD = 0x2;
inline constexpr int FR_MATCHCASE = 0x4;

// Selection type (EM_SELECTIONTYPE).
inline constexpr int SEL_EMPTY = 0;
inline constexpr int SEL_TEXT = 1;
inline constexpr int SEL_OBJECT = 2;
inline constexpr int SEL_MULTICHAR = 4;
inline constexpr int SEL_MULTIOBJECT = 8;

// Messages a notification names as its cause.
inline constexpr unsigned WM_KEYDOWN = 0x0100;
inline constexpr unsigned WM_CHAR = 0x0102;
inline constexpr unsigned WM_IME_COMPOSITION = 0x010F;
inline constexpr unsigned WM_MOUSEMOVE = 0x0200;
inline constexpr unsigned WM_LBUTTONDOWN = 0x0201;
inline constexpr unsigned WM_LBUTTONUP = 0x0202;
inline constexpr unsigned WM_RBUTTONDOWN = 0x0204;
inline constexpr unsigned WM_RBUTTONUP = 0x0205;
inline constexpr unsigned WM_CUT = 0x0300;
inline constexpr unsigned WM_PASTE = 0x0302;
inline constexpr unsigned EM_REPLACESEL = 0x00C2;
inline constexpr unsigned EM_SETCHARFORMAT = 0x0444;

inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_DELETE = 0x2E;

// EN_PROTECTED: the edit that would change protected text, by the message that caused it
// (a drop counts as the button release that ends it).
struct ProtectedEdit {
    unsigned message = 0;
    std::uintptr_t wParam = 0;
    CharRange range;
};

// EN_LINK: a mouse message over a detected link.
struct LinkEvent {
    unsigned message = 0;
    CharRange range;
};

// EM_FORMATRANGE: the characters to render and the page, in twips.
struct FormatRange {
    CharRange range;
    QRect page;  // twips
};

class RichEditWindow : public QTextEdit {
    Q_OBJECT
public:
    explicit RichEditWindow(QWidget* parent = nullptr);
    ~RichEditWindow() override;

    // Selection and scrolling.
    CharRange selection() const;                       // EM_EXGETSEL
    void setSelection(CharRange range);                // EM_EXSETSEL
    void scrollCaret();                                // EM_SCROLLCARET
    void hideSelection(bool hide);                     // EM_HIDESELECTION
    int selectionType() const;                         // EM_SELECTIONTYPE

    // Text.
    int textLength() const;                            // EM_GETTEXTLENGTHEX
    QString textRange(int start, int end) const;       // EM_GETTEXTRANGE
    void setWindowText(const QString& text);           // WM_SETTEXT: undo cleared
    virtual void replaceSelection(const QString& text, bool canUndo);  // EM_REPLACESEL

    // Lines.
    int lineCount() const;                  // EM_GETLINECOUNT
    int lineIndex(int line) const;          // EM_LINEINDEX: -1 for the caret's line; -1 past the end
    int lineLength(int index) const;        // EM_LINELENGTH of the line holding character `index`
    QString line(int line) const;           // EM_GETLINE: with its "\r" when a paragraph mark ends it
    int lineFromChar(int index) const;      // EM_EXLINEFROMCHAR
    QPoint positionFromChar(int index) const;  // EM_POSFROMCHAR: client coordinates

    // Formats. Reading a selection gives its first character's values and clears the mask bits
    // of the fields that differ within it.
    CharFormat charFormat(int scope) const;                  // EM_GETCHARFORMAT
    void setCharFormat(int scope, const CharFormat& format);  // EM_SETCHARFORMAT
    ParaFormat paraFormat() const;                           // EM_GETPARAFORMAT
    void setParaFormat(const ParaFormat& format);            // EM_SETPARAFORMAT

    // Streams. A refused stream changes nothing and returns false (the record's error).
    bool streamIn(int flags, std::string_view bytes);  // EM_STREAMIN
    std::string streamOut(int flags) const;            // EM_STREAMOUT

    // Undo and the clipboard.
    void undo();                      // EM_UNDO
    void redo();                      // EM_REDO
    bool canUndo() const;             // EM_CANUNDO
    bool canPaste(int format) const;  // EM_CANPASTE (0: any format the window takes)
    int setUndoLimit(int limit);      // EM_SETUNDOLIMIT: the limit in force
    void cut();                       // WM_CUT
    void copy();                      // WM_COPY
    void paste();                     // WM_PASTE
    // True while the clipboard holds what this window last cut or copied.
    bool holdsClipboard() const;

    bool isModified() const;          // EM_GETMODIFY
    void setModified(bool modified);  // EM_SETMODIFY

    std::uint32_t eventMask() const;                     // EM_GETEVENTMASK
    std::uint32_t setEventMask(std::uint32_t mask);      // EM_SETEVENTMASK: the old mask
    std::uint32_t options() const;                       // EM_GETOPTIONS
    std::uint32_t setOptions(int operation, std::uint32_t options);  // EM_SETOPTIONS
    void setTextMode(int mode);                          // EM_SETTEXTMODE
    void limitText(int maximum);                         // EM_EXLIMITTEXT
    int textLimit() const;                               // EM_GETLIMITTEXT
    void setBackgroundColor(bool system, std::uint32_t color);  // EM_SETBKGNDCOLOR
    void setEditRect(const QRect& rect);                 // EM_SETRECT
    void setRedraw(bool redraw);                         // WM_SETREDRAW
    bool autoUrlDetect() const;                          // EM_GETAUTOURLDETECT
    void setAutoUrlDetect(bool detect);                  // EM_AUTOURLDETECT
    std::uint32_t langOptions() const;                   // EM_GETLANGOPTIONS
    void setLangOptions(std::uint32_t options);          // EM_SETLANGOPTIONS
    // EM_SETOLECALLBACK: without a callback, pastes and drops bring no pictures or objects.
    void setObjectsAllowed(bool allowed);

    // The OLE interface (IRichEditOle): embedded objects, pictures aside, in text order.
    int objectCount() const;  // GetObjectCount
    // Pictures and objects together: the replacement characters that carry one (a literal one
    // is text).
    int embeddedCount() const;
    // GetObject: by index, or REO_IOB_SELECTION for the selection when it is exactly one object.
    std::optional<ObjectRecord> object(int index) const;
    // The object that is `object` now, by its identity; none when the text no longer holds it.
    std::optional<ObjectRecord> objectOf(const Embedded* object) const;
    // InsertObject: replaces the selection (REO_CP_SELECTION) or goes in at the record's position;
    // false when protected text refuses it.
    bool insertObject(const ObjectRecord& record);
    // The object at `position` becomes `object`, shown as it is (its aspect included); undoable.
    bool replaceObject(int position, const EmbeddedPtr& object);
    void setHostNames(const QString& application, const QString& document);  // SetHostNames
    QString hostApplication() const { return hostApplication_; }
    QString hostDocument() const { return hostDocument_; }

    // EM_FINDTEXTEX: the range found, or {-1, -1}. Without FR_DOWN the search looks for the
    // last match that ends at or before range.min.
    CharRange findText(int flags, CharRange range, const QString& text) const;

    // EM_FORMATRANGE: renders (or only measures, without `render`) one page from range.min onto
    // the painter and returns the first character not on it. A page on which not even the
    // first line fits shows that line clipped, so the position always advances. A null
    // painter clears the layout kept between pages.
    int formatRange(QPainter* painter, const FormatRange& range, bool render);

    // Window styles that apply in place.
    void setSelectionBar(bool bar);                  // ES_SELECTIONBAR
    void setScrollBarsDisabledNotHidden(bool keep);  // ES_DISABLENOSCROLL

protected:
    // Notifications, each sent only when the event mask holds its bit.
    virtual void selectionChangeNotification();                 // EN_SELCHANGE
    virtual void changeNotification();                          // EN_CHANGE
    virtual bool protectedNotification(const ProtectedEdit&);   // EN_PROTECTED: true allows
    virtual void linkNotification(const LinkEvent&);            // EN_LINK
    virtual void requestResizeNotification(const QRect&);       // EN_REQUESTRESIZE

    // The platform's drag loop for a drag of the selection; the action the drop took.
    virtual Qt::DropAction runDrag(QDrag& drag, Qt::DropActions actions);

    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    class SelectionBar;
    struct PrintLayout;

    // True when the edit of `range` may go ahead: it changes no protected character, or the
    // owner allows it.
    bool mayEdit(CharRange range, unsigned message, std::uintptr_t wParam = 0);
    bool touchesProtected(CharRange range) const;
    // How many of `wanted` characters fit under the text limit when `replaced` go.
    int roomFor(int wanted, int replaced) const;
    void insertMime(const QMimeData* source, unsigned message);
    // Inserts text in the format at the cursor, less any picture's.
    void insertText(QTextCursor& cursor, const QString& text);
    void dragSelection();
    // Moves the dragged text to a drop point elsewhere in this window, as one edit.
    void moveText(CharRange source, int to, const QMimeData* moved);
    void editByKey(QKeyEvent* event);
    bool caretInView() const;
    // Scrolls the caret back into view when the layout or the scroll bars moved it out after a
    // key or the owner asked for it to be shown.
    void keepFollowedCaretInView();
    void onContentsChange(int position, int removed, int added);
    void onSelectionMoved();
    void reportSelection();
    void findLinks(int from, int to);
    std::optional<CharRange> linkAt(const QPoint& viewportPoint) const;
    // The place of the object or picture drawn under a point of the viewport.
    std::optional<int> embeddedAt(const QPoint& viewportPoint) const;
    void notifyLinkButton(QMouseEvent* event, unsigned left, unsigned right);
    void showLinks();
    void applyMargins();
    void withoutNotifications(const std::function<void()>& change);
    // Puts what `insert` writes in place of the selection, or of the whole text.
    void replaceText(bool selectionOnly, const std::function<void(QTextCursor&)>& insert);
    void replaceWholeText(const std::function<void(QTextCursor&)>& insert);
    void afterStreamIn(bool selectionOnly);
    void mergeFormat(QTextCursor& range, const QTextCharFormat& change);
    void mergeTypingFormat(const QTextCharFormat& change);

    std::uint32_t eventMask_ = 0;
    std::uint32_t options_ = 0;
    std::uint32_t langOptions_ = 0;
    int textMode_ = TM_RICHTEXT | TM_MULTILEVELUNDO;
    int textLimit_ = 32767;
    int undoLimit_ = 100;
    bool autoUrlDetect_ = false;
    bool objectsAllowed_ = true;
    bool selectionBar_ = false;
    bool dropping_ = false;
    bool droppedOnItself_ = false;
    std::optional<CharRange> dragged_;  // the selection being dragged, while its drag runs
    bool followCaret_ = false;  // the view follows the caret until the user scrolls or clicks
    std::optional<QPoint> dragFrom_;  // a press on the selection that may start dragging it
    int quiet_ = 0;  // > 0 while the window changes its own text without notifying
    QRect editRect_;
    QString hostApplication_;
    QString hostDocument_;
    CharFormat defaultFormat_;
    CharRange lastSelection_{-1, -1};
    std::vector<QTextCursor> links_;
    QPointer<const QMimeData> copied_;
    SelectionBar* selectionBarStrip_ = nullptr;
    std::unique_ptr<PrintLayout> printLayout_;
};

}  // namespace richedit
