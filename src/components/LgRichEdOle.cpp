// The container side of embedded objects: the window's callback, the insert-object and
// properties boxes, the verb menu, display as icon, and closing the objects. Our objects are
// file packages and linked files; an object of any other class is opaque, shown by its result
// picture and kept as read.

#include "components/LgRichEd.h"

#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/ObjectIcons.h"
#include "richtext/RichTextFormats.h"
#include "rtf/ObjectData.h"
#include "textfiles/Files.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>

using namespace richedit;

namespace {

// Filled with the name from FullTypeName for both the properties item in the verb menu and the
// properties box caption, so a package gives "Package Properties".
constexpr const char* kPropertiesCaption = "%1 Properties";
// Title of the error boxes about link sources, shared by the link part of the properties box and
// the insert-object box.
const QString kLinkProperties = QStringLiteral("Link Properties");

// Passing the size keeps every byte of the string, including any after a NUL.
QString fromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// std::get throws std::bad_variant_access when the record's content holds another alternative, so
// every caller relies on records holding an rtf::Object.
const rtf::Object& rtfObjectOf(const ObjectRecord& record) { return std::get<rtf::Object>(record.object->content); }

// Parsed anew on each call and returned by value, so a caller may change its copy, as CopyChanged
// does, without touching the record.
rtf::ObjectContents contentsOf(const ObjectRecord& record) { return rtf::objectContents(rtfObjectOf(record)); }

// Each call makes a new Embedded with its own identity. The open copies are keyed by that pointer,
// which is why callers rekey them whenever an object is rebuilt.
EmbeddedPtr embedded(rtf::Object object, int aspect) {
    auto made = std::make_shared<Embedded>();
    made->content = std::move(object);
    made->aspect = aspect;
    return made;
}

// The cast truncates toward zero, so any fraction of a twip is dropped.
int twipsOf(int pixels) { return static_cast<int>(pixels * kTwipsPerPixel); }

// A package shows its file's icon and name, or as an icon its class's.
EmbeddedPtr packageEmbedded(const rtf::Package& package, int aspect) {
    // The label is preferred for the shown name, and the file name is used when the label is
    // empty.
    const QString name = fromUtf8(package.label.empty() ? package.fileName : package.label);
    const QImage icon = aspect == DVASPECT_ICON ? classIcon(QStringLiteral("Package")) : fileIcon(fromUtf8(package.fileName), name);
    // The result picture is the icon, and its size in twips comes from the icon's pixel size.
    return embedded(rtf::packageObject(package, iconPicture(icon), twipsOf(icon.width()), twipsOf(icon.height())), aspect);
}

EmbeddedPtr linkEmbedded(const QString& path, int aspect) {
    // The content view uses the linked file's own icon and name; the icon view uses the class
    // icon.
    const QImage icon = aspect == DVASPECT_ICON ? classIcon(QStringLiteral("Linked file")) : fileIcon(path, QFileInfo(path).fileName());
    return embedded(rtf::linkObject(path.toStdString(), iconPicture(icon), twipsOf(icon.width()), twipsOf(icon.height())), aspect);
}

// The aspect an object shows: a package or link read from a file shows its class's icon when
// its result is that icon, as saved from the icon aspect.
int shownAspect(const ObjectRecord& record, const rtf::ObjectContents& contents) {
    // Nothing to detect when the record already says icon, or for an opaque object, whose picture
    // is never redrawn here.
    if (record.aspect == DVASPECT_ICON || contents.kind == rtf::ObjectKind::Opaque) return record.aspect;
    const std::optional<rtf::Picture>& result = rtfObjectOf(record).result;
    if (!result) return record.aspect;
    const QString type = contents.kind == rtf::ObjectKind::Package ? QStringLiteral("Package") : QStringLiteral("Linked file");
    // The saved result bytes are compared with a freshly drawn class icon. If the class icon now
    // draws to different bytes, a saved icon view is taken as the content aspect.
    return result->data == iconPicture(classIcon(type)).data ? DVASPECT_ICON : record.aspect;
}

// A file that would run rather than show is opened only when the user agrees.
bool mayOpen(const QString& name, const QByteArray& firstBytes) {
    // isRunnable judges by the name and the first bytes; anything it does not flag opens without a
    // question.
    if (!isRunnable(name, firstBytes)) return true;
    return dialogs().confirm(QStringLiteral("\"%1\" is a program, a script or a desktop entry. Open it all the same?").arg(name),
                             Dialogs::Buttons::YesNo);
}

QByteArray firstBytesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // At most 64 bytes are read, the same count DoVerb passes for a package; a file that cannot be
    // opened yields an empty array.
    return file.read(64);
}

// A path this machine can open as a file: absolute and not an address.
bool isLocalPath(const QString& path) { return path.startsWith(QLatin1Char('/')) && !path.startsWith(QLatin1String("//")); }

}  // namespace

// --- the window's callback

HRESULT TRichEditOleCallback::QueryInterface(const QString& Iid) {
    // Interface ids match case-insensitively, and only the callback and IUnknown ids are answered.
    return Iid.compare(QLatin1String(IID_IRichEditOleCallback), Qt::CaseInsensitive) == 0 ||
                   Iid.compare(QLatin1String(IID_IUnknown), Qt::CaseInsensitive) == 0
               ? S_OK
               : E_NOINTERFACE;
}

HRESULT TRichEditOleCallback::GetNewStorage(std::shared_ptr<std::string>& Storage) {
    // Cleared first, so Storage is null whenever E_OUTOFMEMORY is returned.
    Storage.reset();
    try {
        Storage = std::make_shared<std::string>();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT TRichEditOleCallback::GetInPlaceContext(QWidget*& Frame, QWidget*& Doc) {
    // In-place activation is not offered; both outputs are nulled so a caller never reads stale
    // widgets.
    Frame = nullptr;
    Doc = nullptr;
    return E_NOTIMPL;
}

HRESULT TRichEditOleCallback::ShowContainerUI(bool) { return E_NOTIMPL; }

HRESULT TRichEditOleCallback::DeleteObject(const Embedded* Object) {
    // When the window reports an object deleted, its open copy is closed. A null object is
    // ignored, and the result is S_OK either way.
    if (Object) RichEdit.OpenCopies().close(Object);
    return S_OK;
}

HRESULT TRichEditOleCallback::GetClipboardData(QMimeData*& Data) {
    // No clipboard data is supplied; Data is null alongside E_NOTIMPL.
    Data = nullptr;
    return E_NOTIMPL;
}

// --- the information the properties box asks for

namespace {

// Holds a copy of the selected record and refreshes it after each change, so the properties box
// and the link info working through it see the object that is now in the text.
class TOleUIObjInfo : public ObjectInfo {
public:
    TOleUIObjInfo(TLgCustomRichEdit& RichEdit, const ObjectRecord& Object, QString Location)
        : RichEdit(RichEdit), FObject(Object), FLocation(std::move(Location)) {}

    Details objectInfo() override {
        Details details;
        // Label and type both get the full type name, while the short type is the raw class name.
        details.label = details.type = TLgCustomRichEdit::FullTypeName(FObject);
        details.shortType = fromUtf8(rtfObjectOf(FObject).className);
        details.location = FLocation;
        return details;
    }
    // Uses shownAspect, so an object saved in the icon view reports itself iconic even when its
    // record says content.
    bool iconic() override { return shownAspect(FObject, contentsOf(FObject)) == DVASPECT_ICON; }
    HRESULT setViewInfo(bool Iconic) override {
        // When objects are not allowed, the box cannot change the view.
        if (!RichEdit.AllowObjects()) return E_NOTIMPL;
        int aspect = FObject.aspect;
        const HRESULT result = RichEdit.OleSetDrawAspect(FObject, Iconic, aspect);
        if (result == S_OK) {
            // The replaced object is read back from the selection. If nothing is selected there,
            // FObject keeps the old record.
            if (const auto changed = RichEdit.object(REO_IOB_SELECTION)) FObject = *changed;
        }
        return result;
    }
    const ObjectRecord& Object() const { return FObject; }
    void setObject(const ObjectRecord& Object) { FObject = Object; }

private:
    TLgCustomRichEdit& RichEdit;
    ObjectRecord FObject;
    QString FLocation;
};

// Works through the object info's record, so a relink also updates what the object info reports.
class TOleUILinkInfo : public LinkInfo {
public:
    TOleUILinkInfo(TLgCustomRichEdit& RichEdit, TOleUIObjInfo& Info) : RichEdit(RichEdit), Info(Info) {}

    QString linkSource() override { return fromUtf8(contentsOf(Info.Object()).linkPath); }
    HRESULT setLinkSource(const QString& Name, bool Validated) override {
        // Both the box's validation and an existing regular file are required before relinking.
        if (!Validated || !QFileInfo(Name).isFile()) {
            dialogs().showError(kLinkProperties, QStringLiteral("Cannot link to an invalid source."));
            return E_FAIL;
        }
        // The absolute path is stored, so the link does not depend on the working directory.
        return Relink(QFileInfo(Name).absoluteFilePath());
    }
    // Goes through DoVerb, so a link opened here gets the same local-path, existence and runnable
    // checks.
    HRESULT openLinkSource() override { return RichEdit.DoVerb(Info.Object(), OLEIVERB_SHOW); }
    // Rebuilds the link from its own path, which redraws its icon.
    HRESULT updateLink() override { return Relink(linkSource()); }
    HRESULT cancelLink() override {
        dialogs().showError(kLinkProperties, QStringLiteral("Break link operation is not supported."));
        return E_NOTIMPL;
    }

private:
    HRESULT Relink(const QString& Path) {
        const ObjectRecord& object = Info.Object();
        // The new link keeps the object's aspect. It is then put in at the old position and found
        // again by its new pointer.
        const EmbeddedPtr link = linkEmbedded(Path, object.aspect);
        if (!RichEdit.replaceObject(object.position, link)) return E_FAIL;
        if (const auto changed = RichEdit.objectOf(link.get())) Info.setObject(*changed);
        return S_OK;
    }

    TLgCustomRichEdit& RichEdit;
    TOleUIObjInfo& Info;
};

}  // namespace

// --- the control's object operations

QString TLgCustomRichEdit::FullTypeName(const ObjectRecord& Object) {
    // The REO_LINK flag wins over the parsed kind.
    if (Object.flags & REO_LINK) return QStringLiteral("Linked file");
    switch (contentsOf(Object).kind) {
    case rtf::ObjectKind::Package: return QStringLiteral("Package");
    case rtf::ObjectKind::Link: return QStringLiteral("Linked file");
    case rtf::ObjectKind::Opaque: break;
    }
    // An opaque object is named by its trimmed class name, or "Object" when that is blank.
    const QString name = fromUtf8(rtfObjectOf(Object).className).trimmed();
    return name.isEmpty() ? QStringLiteral("Object") : name;
}

void TLgCustomRichEdit::setTitle(const QString& value) {
    FTitle = value;
    // Host names depend on the title, so they are pushed again after each change.
    SetHostNames();
}

QString TLgCustomRichEdit::ApplicationTitle() const {
    const QString title = QApplication::applicationDisplayName().trimmed();
    // Falls back to the executable's file name when the application has no display name.
    return title.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName() : title;
}

void TLgCustomRichEdit::SetHostNames() {
    // Host names are only set while objects are allowed.
    if (!FAllowObjects) return;
    const QString application = ApplicationTitle();
    const QString document = FTitle.trimmed();
    // An empty document title falls back to the application title, so both names are never blank
    // unless the application title is.
    setHostNames(application, document.isEmpty() ? application : document);
}

HRESULT TLgCustomRichEdit::OleSetDrawAspect(const ObjectRecord& Object, bool Iconic, int& Aspect) {
    // Only our own objects can draw themselves anew; any other keeps its picture.
    const rtf::ObjectContents contents = contentsOf(Object);
    // Aspect is left untouched here.
    if (contents.kind == rtf::ObjectKind::Opaque) return E_NOINTERFACE;
    const int aspect = Iconic ? DVASPECT_ICON : DVASPECT_CONTENT;
    // Aspect is set before any replacement, so it holds the requested aspect even when E_FAIL
    // follows.
    Aspect = aspect;
    // Already shown that way, including an icon view detected from saved bytes: nothing is
    // rebuilt.
    if (aspect == shownAspect(Object, contents)) return S_OK;
    const EmbeddedPtr shown = contents.kind == rtf::ObjectKind::Package ? packageEmbedded(contents.package, aspect)
                                                                        : linkEmbedded(fromUtf8(contents.linkPath), aspect);
    // The copy goes to the new version first: the old one leaving the text would close it.
    FCopies.rekey(Object.object.get(), shown);
    if (replaceObject(Object.position, shown)) return S_OK;
    // On failure the copy is keyed back to the object still in the text.
    FCopies.rekey(shown.get(), Object.object);
    return E_FAIL;
}

bool TLgCustomRichEdit::ShowInsertObjectDialog() {
    if (!FAllowObjects) return false;
    std::shared_ptr<std::string> storage;
    // Fails early when no new storage can be had.
    if (OleCallback.GetNewStorage(storage) != S_OK) return false;
    InsertObjectChoice choice;
    if (!dialogs().insertObject(choice)) return false;

    EmbeddedPtr made;
    bool created = false;
    if (choice.source == InsertObjectChoice::Source::CreateNew) {
        const auto& kinds = newObjectKinds();
        // The chosen index is clamped into the list: with three kinds, 7 becomes 2 and -1 becomes
        // 0.
        const NewObjectKind& kind = kinds[static_cast<std::size_t>(std::clamp<int>(choice.kind, 0, static_cast<int>(kinds.size()) - 1))];
        rtf::Package package;
        package.label = package.fileName = kind.fileName.toStdString();
        made = packageEmbedded(package, DVASPECT_CONTENT);
        created = true;
    } else if (choice.link) {
        // A link needs an existing regular file, the same rule as relinking in the properties box.
        if (!QFileInfo(choice.file).isFile()) {
            dialogs().showError(kLinkProperties, QStringLiteral("Cannot link to an invalid source."));
            return false;
        }
        made = linkEmbedded(QFileInfo(choice.file).absoluteFilePath(), DVASPECT_CONTENT);
    } else {
        const QFileInfo file(choice.file);
        rtf::Package package;
        package.label = package.fileName = file.fileName().toStdString();
        // Told before anything is read or changed: a note holding it would never read back.
        const rtf::Picture icon = iconPicture(fileIcon(file.fileName(), file.fileName()));
        // The size from the file system is checked before any read, against the largest input the
        // reader accepts.
        if (rtf::packageGroupLength(package, static_cast<std::uint64_t>(file.size()), icon) > rtf::kMaxInputBytes) {
            dialogs().showMessage(QStringLiteral("\"%1\" is too large to embed: a note holding it could not be read again.").arg(file.fileName()));
            return false;
        }
        // A failed read stops the insert with a message, and nothing is inserted.
        const std::optional<QByteArray> bytes = textfiles::readWholeFile(choice.file);
        if (!bytes) {
            dialogs().showMessage(QStringLiteral("Cannot read \"%1\".").arg(choice.file));
            return false;
        }
        package.data = bytes->toStdString();
        made = packageEmbedded(package, DVASPECT_CONTENT);
    }

    ObjectRecord record;
    record.object = made;
    record.aspect = DVASPECT_CONTENT;
    // New objects get REO_BLANK and linked ones get REO_LINK; all are resizable.
    record.flags = REO_RESIZABLE | (created ? REO_BLANK : 0) | (choice.link ? REO_LINK : 0);
    // Taken before insertion. The object takes one character at start, so start to start + 1
    // selects it afterwards.
    const int start = selection().min;
    if (!insertObject(record)) return false;
    record.position = start;
    // Display as icon is applied after insertion through the same path as the properties box; its
    // result is not checked.
    if (choice.asIcon) {
        int aspect = record.aspect;
        OleSetDrawAspect(record, true, aspect);
        if (const auto shown = object(REO_IOB_SELECTION)) record = *shown;
    }
    SetSelection(start, start + 1, true);
    if (const auto inserted = object(REO_IOB_SELECTION)) record = *inserted;
    // Only a newly created object is opened at once.
    if (created) DoVerb(record, OLEIVERB_SHOW);
    return true;
}

HRESULT TLgCustomRichEdit::DoVerb(const ObjectRecord& Object, int Verb) {
    // Only the primary and show verbs are handled; any other returns E_NOTIMPL.
    if (Verb != OLEIVERB_PRIMARY && Verb != OLEIVERB_SHOW) return E_NOTIMPL;
    const rtf::ObjectContents contents = contentsOf(Object);
    if (contents.kind == rtf::ObjectKind::Link) {
        // A link read from a document is untrusted: only a local file is opened, a runnable one
        // only when the user agrees.
        const QString path = fromUtf8(contents.linkPath);
        if (!isLocalPath(path)) {
            dialogs().showMessage(QStringLiteral("The link source \"%1\" is not a local file; it is kept but not opened.").arg(path));
            return E_FAIL;
        }
        if (!QFileInfo(path).isFile()) {
            dialogs().showMessage(QStringLiteral("The link source \"%1\" is missing.").arg(path));
            return E_FAIL;
        }
        // Only the first 64 bytes of the file are read to judge whether it is runnable.
        if (!mayOpen(QFileInfo(path).fileName(), firstBytesOf(path))) return E_FAIL;
        launcher().shellOpen(path);
        return S_OK;
    }
    // Opaque objects have no verb here.
    if (contents.kind != rtf::ObjectKind::Package) return E_NOTIMPL;
    const rtf::Package& package = contents.package;
    // For opening, the file name is preferred over the label, the reverse of the shown name.
    const QString name = fromUtf8(package.fileName.empty() ? package.label : package.fileName);
    const QByteArray data = QByteArray::fromStdString(package.data);
    // The name is reduced by rtf::safeBaseName before being judged, together with the first 64
    // bytes of the package data.
    if (!mayOpen(QString::fromStdString(rtf::safeBaseName(name.toStdString())), data.left(64))) return E_FAIL;
    QString error;
    // The copy is written and tracked under the object's pointer; an empty path means failure,
    // with the reason in error.
    const QString path = FCopies.open(Object.object, name, data, &error);
    if (path.isEmpty()) {
        dialogs().showMessage(QStringLiteral("Cannot open \"%1\": %2").arg(name, error));
        return E_FAIL;
    }
    launcher().shellOpen(path);
    return S_OK;
}

void TLgCustomRichEdit::CopyChanged(const Embedded* Object, const QByteArray& Data) {
    // Ignored when the object has left the text or is not a package.
    const auto record = objectOf(Object);
    if (!record) return;
    rtf::ObjectContents contents = contentsOf(*record);
    if (contents.kind != rtf::ObjectKind::Package) return;
    contents.package.data = Data.toStdString();
    // The rebuilt package keeps the record's aspect, and the copy is rekeyed before replacing, as
    // in OleSetDrawAspect.
    const EmbeddedPtr changed = packageEmbedded(contents.package, record->aspect);
    FCopies.rekey(Object, changed);
    if (!replaceObject(record->position, changed)) {
        FCopies.rekey(changed.get(), record->object);
        return;
    }
    // The document is marked modified only when the replacement succeeded.
    setModified(true);
}

void TLgCustomRichEdit::CloseDeletedObjects() {
    if (FCopies.empty()) return;
    // Each copy whose object is no longer found in the text is closed through the callback, as a
    // deletion would be.
    for (const Embedded* open : FCopies.objects()) {
        if (!objectOf(open)) OleCallback.DeleteObject(open);
    }
}

QMenu* TLgCustomRichEdit::GetPopupMenu() {
    // Dropping the old verb menu also deletes the actions and submenu it owns, and Qt takes
    // deleted actions out of the control's menu, so items from the last popup do not pile up.
    FVerbMenu.reset();
    QMenu* result = FPopupMenu;
    // Without an object selection, the control's own menu is returned, which may be null.
    if (!FAutoVerbMenu || SelectionType() != stObject || !FAllowObjects) return result;
    const auto selected = object(REO_IOB_SELECTION);
    // An in-place active object gets no verbs.
    if (!selected || selected->flags & REO_INPLACEACTIVE) return result;
    FVerbMenu = std::make_unique<QMenu>(this);
    const QString type = FullTypeName(*selected);
    // Packages and links have one verb, which opens them.
    if (contentsOf(*selected).kind != rtf::ObjectKind::Opaque) {
        QAction* open = FVerbMenu->addAction(QStringLiteral("Open"));
        open->setData(OLEIVERB_PRIMARY);
        FVerbMenu->setDefaultAction(open);
        connect(open, &QAction::triggered, this, [this, open] { VerbMenuClick(open); });
    }
    // Taken before the properties item exists, so the list holds only Open or nothing.
    const QList<QAction*> verbs = FVerbMenu->actions();
    // What is added to the control's own menu belongs to the verb menu, and goes with it.
    auto* properties = new QAction(QString::fromLatin1(kPropertiesCaption).arg(type), FVerbMenu.get());
    properties->setObjectName(QStringLiteral("ObjectProperties"));
    connect(properties, &QAction::triggered, this, [this] { ShowObjectPropertiesDialog(); });
    // A control menu with items gets a separator, the properties item and, if there are verbs, a
    // submenu named by type.
    if (FPopupMenu && !FPopupMenu->actions().isEmpty()) {
        auto* separator = new QAction(FVerbMenu.get());
        separator->setSeparator(true);
        FPopupMenu->addAction(separator);
        FPopupMenu->addAction(properties);
        if (!verbs.isEmpty()) {
            auto* submenu = new QMenu(type, FVerbMenu.get());
            submenu->addActions(verbs);
            submenu->setDefaultAction(FVerbMenu->defaultAction());
            FPopupMenu->addMenu(submenu);
        }
        return FPopupMenu;
    }
    // An object without verbs still offers its properties.
    FVerbMenu->insertAction(verbs.isEmpty() ? nullptr : verbs.first(), properties);
    return FVerbMenu.get();
}

void TLgCustomRichEdit::VerbMenuClick(QAction* Item) {
    const auto selected = object(REO_IOB_SELECTION);
    // The selection is read again at click time, and the verb is carried in the action's data.
    if (!selected || selected->flags & REO_INPLACEACTIVE) return;
    DoVerb(*selected, Item->data().toInt());
}

bool TLgCustomRichEdit::ShowObjectPropertiesDialog() {
    if (!FAllowObjects || SelectionType() != stObject) return false;
    const auto selected = object(REO_IOB_SELECTION);
    if (!selected || selected->flags & REO_INPLACEACTIVE) return false;
    const QString title = FTitle.trimmed();
    // With title "Notes" and application "Editor", the location reads "Notes - Editor".
    const QString location = title.isEmpty() ? ApplicationTitle() : QStringLiteral("%1 - %2").arg(title, ApplicationTitle());
    TOleUIObjInfo objectInfo(*this, *selected, location);
    // The request holds raw pointers, so both infos must live until the box returns; link info
    // exists only for REO_LINK objects.
    std::optional<TOleUILinkInfo> linkInfo;
    ObjectPropertiesRequest request;
    request.caption = QString::fromLatin1(kPropertiesCaption).arg(FullTypeName(*selected));
    request.object = &objectInfo;
    if (selected->flags & REO_LINK) {
        linkInfo.emplace(*this, objectInfo);
        request.link = &*linkInfo;
    }
    return dialogs().objectProperties(request);
}

void TLgCustomRichEdit::CloseObjects() {
    // Each object still in the text has its copy closed, walking from the last index to the first.
    for (int index = objectCount() - 1; index >= 0; --index) {
        if (const auto record = object(index)) FCopies.close(record->object.get());
    }
    // Copies of objects the text no longer holds go too.
    FCopies.closeAll();
}

void TLgCustomRichEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = GetPopupMenu();
    // A null or empty menu leaves the event ignored, so it passes on to the parent.
    if (!menu || menu->isEmpty()) {
        event->ignore();
        return;
    }
    // exec blocks until the menu closes.
    menu->exec(event->globalPos());
    event->accept();
}

// A double click on an object opens it with its primary verb, as the rich-edit window does; the
// press that began it has selected the object.
void TLgCustomRichEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && FAllowObjects && SelectionType() == stObject) {
        const auto selected = object(REO_IOB_SELECTION);
        if (selected && !(selected->flags & REO_INPLACEACTIVE)) {
            DoVerb(*selected, OLEIVERB_PRIMARY);
            event->accept();
            return;
        }
    }
    // Any other double click is handled as usual by the base window.
    RichEditWindow::mouseDoubleClickEvent(event);
}
