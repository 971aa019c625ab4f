#pragma once
// The insert-object and object-properties boxes: what they ask and answer, and our own widgets
// for them. The properties box talks to the object through two information interfaces, as the
// platform's box does, and takes their results as the platform's result codes.

#include <QDialog>
#include <QString>

#include <cstdint>
#include <vector>

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);

// The kinds "create new" offers: an empty file of the kind, opened at once.
struct NewObjectKind {
    QString name;      // shown in the list
    QString fileName;  // the new file's name
};
const std::vector<NewObjectKind>& newObjectKinds();

struct InsertObjectChoice {
    enum class Source { CreateNew, FromFile };
    Source source = Source::CreateNew;  // the box opens on "create new"
    int kind = 0;                       // index into newObjectKinds()
    QString file;                       // from a file
    bool link = false;                  // from a file: link to it rather than embed it
    bool asIcon = false;                // display as icon
};

// What the properties box asks of the object.
class ObjectInfo {
public:
    struct Details {
        qint64 size = -1;  // -1 when not given
        QString label;
        QString type;
        QString shortType;
        QString location;
    };
    virtual ~ObjectInfo() = default;
    virtual Details objectInfo() = 0;
    virtual bool iconic() = 0;
    virtual HRESULT setViewInfo(bool iconic) = 0;
};

// What the properties box asks of a link.
class LinkInfo {
public:
    virtual ~LinkInfo() = default;
    virtual QString linkSource() = 0;
    // `validated`: the box found the name to be an existing file.
    virtual HRESULT setLinkSource(const QString& name, bool validated) = 0;
    virtual HRESULT openLinkSource() = 0;
    virtual HRESULT updateLink() = 0;
    virtual HRESULT cancelLink() = 0;
};

struct ObjectPropertiesRequest {
    QString caption;
    ObjectInfo* object = nullptr;
    LinkInfo* link = nullptr;  // only for a link
};

class InsertObjectDialog : public QDialog {
    Q_OBJECT
public:
    explicit InsertObjectDialog(QWidget* parent = nullptr);
    InsertObjectChoice choice() const;

private:
    class Widgets;
    Widgets* widgets_;
};

// General, View and (for a link) Link pages; the view is applied on OK, the link page's
// buttons act at once.
class ObjectPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    ObjectPropertiesDialog(const ObjectPropertiesRequest& request, QWidget* parent = nullptr);
    void accept() override;

private:
    ObjectPropertiesRequest request_;
    class QRadioButton* asIcon_;
};
