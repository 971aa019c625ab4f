#pragma once
// The rich-text control of the editor window: a memo on the platform's rich-edit window with
// its character attributes (selection, default, word), paragraph attributes, line list with
// loading and saving by file extension, link clicks, the protected-text event, redo and
// printing. Sizes, indents, spacing and tab positions are whole points here and twips in the
// window's records.

#include "platform/Colors.h"
#include "platform/ObjectDialogs.h"
#include "platform/PrivateCopies.h"
#include "richtext/RichEditWindow.h"

#include <QFont>
#include <QMenu>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

class QAction;
class QIODevice;
class QPrinter;
class TFindDialog;

// The rich-edit library in use: always RICHED20.DLL on a current system here.
extern std::uint8_t RichEditVersion;

// The class library's exceptions the control raises.
class EOutOfResources : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// In a namespace of its own: the ZIP library has a file-open error of the same name in its own
// hierarchy, and two classes of one name in one program would share one type identity.
namespace richedit {
class EFOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
}  // namespace richedit
using richedit::EFOpenError;

// More of the class library's colours (Colors.h): a system colour and red.
inline constexpr TColor clWindowText = 0xFF000008;
inline constexpr TColor clRed = 0x000000FF;

using TFontStyles = unsigned;
inline constexpr TFontStyles fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8;
enum TFontPitch { fpDefault, fpVariable, fpFixed };

// The class library's font as the control takes it.
struct TFont {
    QString Name;
    int Size = 10;  // points
    TFontStyles Style = 0;
    TColor Color = clWindowText;
    int Charset = 1;  // DEFAULT_CHARSET
    TFontPitch Pitch = fpDefault;
};
TFont fontOf(const QFont& font);

class TLgCustomRichEdit;

class TLgTextAttributes {
public:
    enum TAttributeType : std::uint8_t { atDefaultText, atSelected, atWord };

    TLgTextAttributes(TLgCustomRichEdit& RichEdit, TAttributeType Kind);

    void GetAttributes(richedit::CharFormat& Format) const;
    void SetAttributes(richedit::CharFormat& Format);

    int Charset() const;
    void setCharset(int value);
    bool Protected() const;
    void setProtected(bool value);
    bool Hidden() const;
    void setHidden(bool value);
    bool Disabled() const;
    void setDisabled(bool value);
    TColor Color() const;
    void setColor(TColor value);
    QString Name() const;
    void setName(const QString& value);
    TFontStyles Style() const;
    void setStyle(TFontStyles value);
    int Size() const;
    void setSize(int value);  // points, clamped to 1..1638 so that the twips fit the record
    TFontPitch Pitch() const;
    // The pitch travels with the face: a lone pitch change changes nothing in the window.
    void setPitch(TFontPitch value);

    void Assign(const TFont& Source);  // one message for every attribute
    void Assign(const TLgTextAttributes& Source);
    void AssignTo(TFont& Dest) const;

private:
    richedit::CharFormat InitFormat() const;
    bool Effect(std::uint32_t effect) const;
    void SetEffect(std::uint32_t effect, bool value);

    TLgCustomRichEdit& RichEdit;
    TAttributeType AttributeKind;
};

class TLgParaAttributes {
public:
    explicit TLgParaAttributes(TLgCustomRichEdit& RichEdit);

    void GetAttributes(richedit::ParaFormat& Format) const;
    void SetAttributes(richedit::ParaFormat& Format);

    int Alignment() const;  // 0 left, 1 right, 2 centre, 3 justify
    void setAlignment(int value);
    int Numbering() const;  // 0 none, 1 bullet, others the window's numbering codes
    // Bullets on give the paragraph at least a 10-point hanging offset; off removes it.
    void setNumbering(int value);
    int FirstIndent() const;
    void setFirstIndent(int value);
    int LeftIndent() const;
    void setLeftIndent(int value);
    int RightIndent() const;
    void setRightIndent(int value);
    int SpaceBefore() const;
    void setSpaceBefore(int value);
    int SpaceAfter() const;
    void setSpaceAfter(int value);
    int LineSpacing() const;
    void setLineSpacing(int value);
    void setLineSpacingRule(int value);
    // Tab positions 0..31; another index reads 0 and writes nothing. Writing one makes the
    // paragraph hold at least Index + 1 stops.
    int Tab(int Index) const;
    void setTab(int Index, int value);

    void Assign(const TLgParaAttributes& Source);

private:
    richedit::ParaFormat InitFormat() const;
    richedit::ParaFormat Current() const;
    // Writes one length field, in points clamped to the window's widest indent.
    void SetTwips(std::uint32_t mask, int richedit::ParaFormat::*field, int points);

    TLgCustomRichEdit& RichEdit;
};

// A converter between a stream and the window's stream messages; this one passes the bytes
// unchanged.
class TConversion {
public:
    virtual ~TConversion() = default;
    // The bytes read into Buffer, 0 at the end of the stream, -1 on an error.
    virtual qint64 Read(QIODevice& Stream, char* Buffer, qint64 Count);
    // The bytes written from Buffer, -1 on an error.
    virtual qint64 Write(QIODevice& Stream, const char* Buffer, qint64 Count);
};

// A converter class: makes a new converter of its kind.
using TConversionClass = std::unique_ptr<TConversion> (*)();
template <class Conversion>
std::unique_ptr<TConversion> newConversion() {
    return std::make_unique<Conversion>();
}

enum TRichStreamFormat { sfDefault, sfRichText, sfPlainText };
using TRichStreamModes = unsigned;
inline constexpr TRichStreamModes smSelection = 1, smPlainRtf = 2, smNoObjects = 4, smUnicode = 8;

class TRichEditStrings {
public:
    explicit TRichEditStrings(TLgCustomRichEdit& RichEdit);

    int Count() const;
    // Whole lines, without their line end.
    QString Get(int Index) const;
    void Put(int Index, const QString& S);
    void Insert(int Index, const QString& S);
    void Add(const QString& S);
    void Delete(int Index);
    void Clear();
    void AddStrings(const QStringList& List);
    // Every line with CR LF after it; setting it replaces the text without change events.
    QString Text() const;
    void SetTextStr(const QString& Text);

    // While an update runs the control is not redrawn; its end repaints the control once and
    // emits textChanged.
    void BeginUpdate();
    void EndUpdate();

    // The format by the extension: ".txt" plain text, ".rtf" rich text, any other the
    // control's. A failed save leaves the old file whole. The first of them with a listed
    // extension makes the converter that later loads and saves use; a failed one drops it.
    void LoadFromFile(const QString& FileName);
    void SaveToFile(const QString& FileName);
    // Whether SaveToFile writes plain text into that file.
    bool SavesAsPlainText(const QString& FileName) const;
    void LoadFromStream(QIODevice& Stream);
    void SaveToStream(QIODevice& Stream);
    void LoadFromBytes(std::string_view Bytes);
    std::string SaveToBytes();

    TRichStreamFormat StreamFormat = sfDefault;
    TRichStreamModes StreamMode = 0;
    // None until a file load or save makes one; meanwhile streams use a converter of the
    // control's default class for the one call.
    TConversion* Converter() const { return FConverter.get(); }

private:
    void SetUpdateState(bool Updating);
    void EnableChange(bool Value);
    int StreamOutFlags() const;
    // The converter of one stream call: the kept one, else a new one of the control's default
    // class held in `temporary`.
    TConversion& ConverterFor(std::unique_ptr<TConversion>& temporary) const;
    bool PlainFormat() const;
    // Runs `operation` with the format an extension picks, restoring the stream format after.
    void WithFileFormat(const QString& FileName, const std::function<void()>& operation);

    TLgCustomRichEdit& RichEdit;
    std::unique_ptr<TConversion> FConverter;
    int FUpdateCount = 0;
};

using TSelectionTypes = unsigned;
inline constexpr TSelectionTypes stText = 1, stObject = 2, stMultiChar = 4, stMultiObject = 8;
enum TMouseButton { mbLeft, mbRight, mbMiddle };
using TRichLangOptions = unsigned;
inline constexpr TRichLangOptions rlAutoKeyboard = 1, rlAutoFont = 2, rlImeCancelComplete = 4, rlImeAlwaysSendNotify = 8;

using TSearchTypes = unsigned;
inline constexpr TSearchTypes stWholeWord = 1, stMatchCase = 2, stBackward = 4, stSetSelection = 8;

// Where the find dialog goes so that it does not cover the match: the match's rectangle and
// the dialog's frame in screen coordinates. Unchanged when the dialog does not cover the
// match; else moved up to end 20 pixels above the match when there is room, else down to start
// 20 pixels below the match's bottom when the screen has room, else left where it is.
QPoint findDialogPlace(const QRect& match, const QRect& dialog, int screenHeight);

// The message that asks to change protected text, as the protect event receives it.
struct TMessage {
    unsigned Msg = 0;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

// The callback the rich-edit window asks for storage, in-place activation and permissions
// (IRichEditOleCallback). There are no in-place servers here: the window never gets a frame.
class TRichEditOleCallback {
public:
    static constexpr const char* IID_IRichEditOleCallback = "00020D03-0000-0000-C000-000000000046";
    static constexpr const char* IID_IUnknown = "00000000-0000-0000-C000-000000000046";

    explicit TRichEditOleCallback(TLgCustomRichEdit& RichEdit) : RichEdit(RichEdit) {}

    HRESULT QueryInterface(const QString& Iid);
    unsigned long AddRef() { return ++FRefCount; }
    unsigned long Release() { return FRefCount > 0 ? --FRefCount : 0; }
    // A storage in memory: an object's data lives in the text as bytes.
    HRESULT GetNewStorage(std::shared_ptr<std::string>& Storage);
    HRESULT GetInPlaceContext(QWidget*& Frame, QWidget*& Doc);
    HRESULT ShowContainerUI(bool Show);
    HRESULT QueryInsertObject() { return S_OK; }
    // Closes the object without saving.
    HRESULT DeleteObject(const richedit::Embedded* Object);
    HRESULT QueryAcceptData() { return S_OK; }
    HRESULT ContextSensitiveHelp(bool) { return S_OK; }
    HRESULT GetClipboardData(QMimeData*& Data);
    HRESULT GetDragDropEffect() { return E_NOTIMPL; }
    HRESULT GetContextMenu() { return E_NOTIMPL; }

private:
    TLgCustomRichEdit& RichEdit;
    unsigned long FRefCount = 0;
};

// Verbs an object offers.
inline constexpr int OLEIVERB_PRIMARY = 0;
inline constexpr int OLEIVERB_SHOW = -1;

class TLgCustomRichEdit : public richedit::RichEditWindow {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TLgCustomRichEdit* Sender)>;
    using TRichEditProtectChange = std::function<void(TLgCustomRichEdit* Sender, int StartPos, int EndPos, bool& AllowChange)>;
    using TRichEditProtectChangeEx =
        std::function<void(TLgCustomRichEdit* Sender, const TMessage& Message, int StartPos, int EndPos, bool& AllowChange)>;
    using TRichEditResizeEvent = std::function<void(TLgCustomRichEdit* Sender, const QRect& Rect)>;
    using TRichEditSaveClipboard = std::function<void(TLgCustomRichEdit* Sender, int NumObjects, int NumChars, bool& SaveClipboard)>;
    using TRichEditURLClickEvent = std::function<void(TLgCustomRichEdit* Sender, const QString& URLText, TMouseButton Button)>;
    using TRichEditFindErrorEvent = std::function<void(TLgCustomRichEdit* Sender, const QString& FindStr)>;
    using TRichEditFindCloseEvent = std::function<void(TLgCustomRichEdit* Sender, TFindDialog* Dialog)>;

    explicit TLgCustomRichEdit(QWidget* Owner = nullptr);
    ~TLgCustomRichEdit() override;

    // Created first and freed last.
    TRichEditOleCallback OleCallback{*this};

    TLgTextAttributes SelAttributes;
    TLgTextAttributes DefAttributes;
    TLgTextAttributes WordAttributes;
    TLgParaAttributes Paragraph;
    TRichEditStrings Lines;

    bool HideScrollBars() const { return FHideScrollBars; }
    void setHideScrollBars(bool value);
    bool SelectionBar() const { return FSelectionBar; }
    void setSelectionBar(bool value);
    bool AutoURLDetect() const;
    void setAutoURLDetect(bool value);
    bool WordSelection() const;
    void setWordSelection(bool value);
    bool PlainText() const { return FPlainText; }
    void SetPlainText(bool value);
    int UndoLimit() const { return FUndoLimit; }
    void setUndoLimit(int value);
    bool HideSelection() const { return FHideSelection; }
    void setHideSelection(bool value);
    TRichLangOptions LangOptions() const;
    void setLangOptions(TRichLangOptions value);
    bool AllowObjects() const { return FAllowObjects; }
    void setAllowObjects(bool value);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    TColor Color() const { return FColor; }
    void setColor(TColor value);
    bool WantTabs() const { return !tabChangesFocus(); }
    void setWantTabs(bool value) { setTabChangesFocus(!value); }
    bool WantReturns() const { return FWantReturns; }
    void setWantReturns(bool value) { FWantReturns = value; }
    bool WordWrap() const { return lineWrapMode() != NoWrap; }
    void setWordWrap(bool value) { setLineWrapMode(value ? WidgetWidth : NoWrap); }
    QString Title() const { return FTitle; }
    void setTitle(const QString& value);
    bool AutoVerbMenu() const { return FAutoVerbMenu; }
    void setAutoVerbMenu(bool value) { FAutoVerbMenu = value; }
    bool AllowInPlace() const { return FAllowInPlace; }
    void setAllowInPlace(bool value) { FAllowInPlace = value; }
    // The control's own popup menu, owned by the caller; none by default.
    QMenu* PopupMenu() const { return FPopupMenu; }
    void setPopupMenu(QMenu* value) { FPopupMenu = value; }
    bool Modified() const { return isModified(); }
    void setModified(bool value) { RichEditWindow::setModified(value); }

    // The selection primitives.
    richedit::CharRange GetSelection() const { return selection(); }
    void SetSelection(int StartPos, int EndPos, bool ScrollCaret);
    QString GetTextRange(int StartPos, int EndPos) const { return textRange(StartPos, EndPos); }
    int LineFromChar(int CharIndex) const { return lineFromChar(CharIndex); }
    int LineIndex(int Line) const { return lineIndex(Line); }
    int LineLength(int CharIndex) const { return lineLength(CharIndex); }
    QPoint GetCharPos(int CharIndex) const { return positionFromChar(CharIndex); }
    TSelectionTypes SelectionType() const;

    int SelStart() const { return selection().min; }
    void SetSelStart(int value);
    int SelLength() const;
    void SetSelLength(int value);
    QString SelText() const;
    // Copies at most BufSize characters of the selection into Buffer; the number copied.
    int GetSelTextBuf(QChar* Buffer, int BufSize) const;
    QPoint GetCaretPos() const;  // x the column, y the line

    // Closes every embedded object, then empties the text and clears the modified flag.
    void Clear();
    void Redo();

    // Embedded objects. True when an object was inserted.
    bool ShowInsertObjectDialog();
    // True when the box ended with OK.
    bool ShowObjectPropertiesDialog();
    // The menu of a right click: the verbs and properties of a selected object with the
    // control's own menu, or that menu alone; none when there is nothing to show.
    QMenu* GetPopupMenu();
    void VerbMenuClick(QAction* Item);
    // Closes every object without saving, the last first.
    void CloseObjects();
    void SetHostNames();
    // Shows the object as its icon or its content; Aspect gets the aspect in force.
    HRESULT OleSetDrawAspect(const richedit::ObjectRecord& Object, bool Iconic, int& Aspect);
    // Runs a verb of the object: 0 (primary) and -1 (show) open it.
    HRESULT DoVerb(const richedit::ObjectRecord& Object, int Verb);
    // "Package", "Linked file", or the object's class name.
    static QString FullTypeName(const richedit::ObjectRecord& Object);
    PrivateCopies& OpenCopies() { return FCopies; }
    // Prints the whole text on the printer, one page after another; an empty text prints one
    // empty page.
    void PrintDocument(const QString& Caption, QPrinter& Printer);

    // Find. The position of the match in StartPos .. StartPos + |Length|, or -1; with
    // stSetSelection the match is selected and scrolled into view.
    int FindTextInControl(const QString& SearchStr, int StartPos, int Length, TSearchTypes Options);
    // The modeless find dialog, made on first use; an empty FindText keeps its last text.
    TFindDialog* ShowFindDialog(const QString& FindText);
    TFindDialog* FindDialog() const { return FFindDialog; }
    // One search from the selection in the dialog's direction with its options.
    bool FindEx(TFindDialog* Dialog, bool MoveDialog, bool NotifyNotFound);
    void CloseFindDialog(TFindDialog* Dialog);

    // EM_REPLACESEL sent to the control: undoable, and the inserted text selected, unless a
    // line operation is running.
    void replaceSelection(const QString& text, bool canUndo) override;

    // The converter class of stream loads and saves while the line list has no converter.
    TConversionClass DefaultConverter = newConversion<TConversion>;

    TNotifyEvent OnChange;
    TNotifyEvent OnSelectionChange;
    TRichEditProtectChange OnProtectChange;
    TRichEditProtectChangeEx OnProtectChangeEx;
    TRichEditResizeEvent OnResizeRequest;
    TRichEditSaveClipboard OnSaveClipboard;
    TRichEditURLClickEvent OnURLClick;
    TRichEditFindErrorEvent OnTextNotFound;
    TRichEditFindCloseEvent OnCloseFindDialog;

protected:
    virtual void TextNotFound(TFindDialog* Dialog);
    void FindDialogFind(TFindDialog* Dialog);
    void FindDialogClose(TFindDialog* Dialog);

    virtual void RequestSize(const QRect& Rect);
    virtual void DoSelectionChange();
    virtual bool DoProtectChange(const TMessage& Message, int StartPos, int EndPos);
    virtual bool DoSaveClipboard(int NumObjects, int NumChars);
    virtual void DoURLClick(const QString& URLText, TMouseButton Button);

    void selectionChangeNotification() override;
    void changeNotification() override;
    bool protectedNotification(const richedit::ProtectedEdit& edit) override;
    void linkNotification(const richedit::LinkEvent& event) override;
    void requestResizeNotification(const QRect& rect) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    friend class TRichEditStrings;

    // The copy of an object opened for editing was saved: the object takes its bytes.
    void CopyChanged(const richedit::Embedded* Object, const QByteArray& Data);
    // Objects that left the text (deleted, cut, typed over, moved, undone) are closed as the
    // window's DeleteObject asks: their copies stop coming back.
    void CloseDeletedObjects();
    QString ApplicationTitle() const;
    void ApplyTextMode();

    bool FHideScrollBars = true;
    bool FSelectionBar = true;
    bool FPlainText = false;
    int FUndoLimit = 100;
    bool FHideSelection = true;
    bool FAllowObjects = true;
    bool FWantReturns = true;
    int FMaxLength = 0;
    TColor FColor = clDefault;
    bool FLinesUpdating = false;  // a Lines operation is replacing text
    richedit::CharRange FLinkRange{-1, -1};
    TMouseButton FLinkButton = mbLeft;
    TFindDialog* FFindDialog = nullptr;
    QString FTitle;
    bool FAutoVerbMenu = true;
    bool FAllowInPlace = true;
    QMenu* FPopupMenu = nullptr;
    std::unique_ptr<QMenu> FVerbMenu;
    PrivateCopies FCopies;
    QMetaObject::Connection FTextChanges;
};

// The control as the editor window holds it: every property and event published.
class TLgRichEdit : public TLgCustomRichEdit {
    Q_OBJECT
public:
    using TLgCustomRichEdit::TLgCustomRichEdit;
};
