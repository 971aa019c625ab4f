/*
 * Builds the insert-object and object-properties dialogs from Qt widgets. InsertObjectDialog
 * offers two choices: create a new file of one of the kinds in newObjectKinds(), or take an
 * existing file. It enables only the controls of the chosen source, keeps the box open when the
 * named file is missing, and reports its state through choice(). ObjectPropertiesDialog shows
 * details and the view mode from an ObjectInfo, plus a Link page when a LinkInfo is given. The
 * Link page's buttons call the link at once, while the view mode is written back only in accept().
 * Both dialogs use dialogs() for file pickers and messages.
 */
#include "platform/ObjectDialogs.h"

#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Built once on the first call; its order is the row order of the Object Type list, so
// InsertObjectChoice::kind indexes this vector.
const std::vector<NewObjectKind>& newObjectKinds() {
    static const std::vector<NewObjectKind> kinds = {
        {QStringLiteral("Text Document"), QStringLiteral("New Text Document.txt")},
        {QStringLiteral("OpenDocument Text"), QStringLiteral("New Document.odt")},
        {QStringLiteral("OpenDocument Spreadsheet"), QStringLiteral("New Spreadsheet.ods")},
        {QStringLiteral("OpenDocument Drawing"), QStringLiteral("New Drawing.odg")},
    };
    return kinds;
}

// Pointers to child widgets that the constructor creates with the dialog as parent; the handlers
// and choice() read them through widgets_.
class InsertObjectDialog::Widgets {
public:
    QRadioButton* createNew;
    QRadioButton* fromFile;
    QListWidget* kinds;
    QLineEdit* file;
    QPushButton* browse;
    QCheckBox* link;
    QCheckBox* asIcon;
};

InsertObjectDialog::InsertObjectDialog(QWidget* parent) : QDialog(parent), widgets_(new Widgets) {
    setWindowTitle(QStringLiteral("Insert Object"));
    Widgets& w = *widgets_;
    w.createNew = new QRadioButton(QStringLiteral("Create &New"), this);
    w.fromFile = new QRadioButton(QStringLiteral("Create from &File"), this);
    // Object names make these widgets findable with findChild; browse, link and the labels get
    // none.
    w.createNew->setObjectName(QStringLiteral("CreateNew"));
    w.fromFile->setObjectName(QStringLiteral("CreateFromFile"));
    w.kinds = new QListWidget(this);
    w.kinds->setObjectName(QStringLiteral("ObjectType"));
    for (const NewObjectKind& kind : newObjectKinds()) w.kinds->addItem(kind.name);
    // Row 0 is selected so that choice() returns the first kind unless the user picks another.
    w.kinds->setCurrentRow(0);
    w.file = new QLineEdit(this);
    w.file->setObjectName(QStringLiteral("File"));
    w.browse = new QPushButton(QStringLiteral("&Browse..."), this);
    w.link = new QCheckBox(QStringLiteral("&Link"), this);
    w.asIcon = new QCheckBox(QStringLiteral("&Display As Icon"), this);
    w.asIcon->setObjectName(QStringLiteral("DisplayAsIcon"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* sources = new QVBoxLayout;
    sources->addWidget(w.createNew);
    sources->addWidget(w.fromFile);
    sources->addStretch();
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(w.file);
    fileRow->addWidget(w.browse);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Object Type:"), this));
    right->addWidget(w.kinds);
    right->addWidget(new QLabel(QStringLiteral("File:"), this));
    right->addLayout(fileRow);
    right->addWidget(w.link);
    auto* body = new QHBoxLayout;
    body->addLayout(sources);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(w.asIcon);
    layout->addWidget(buttons);

    // Only createNew's toggled signal is connected: checking either exclusive button toggles
    // createNew, so this one connection covers both directions.
    const auto showSource = [this] {
        const bool fromFile = widgets_->fromFile->isChecked();
        widgets_->kinds->setEnabled(!fromFile);
        widgets_->file->setEnabled(fromFile);
        widgets_->browse->setEnabled(fromFile);
        widgets_->link->setEnabled(fromFile);
    };
    connect(w.createNew, &QRadioButton::toggled, this, showSource);
    connect(w.browse, &QPushButton::clicked, this, [this] {
        // The picker starts in the folder of whatever is typed; an empty field gives QFileInfo's
        // ".".
        const QString name = dialogs().openFileName(QFileInfo(widgets_->file->text()).path(), QStringLiteral("All files (*.*)|*.*"));
        // A cancelled picker returns empty and leaves the field unchanged.
        if (!name.isEmpty()) widgets_->file->setText(name);
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // A file that is not there gives nothing to insert: the box stays.
        if (widgets_->fromFile->isChecked() && !QFileInfo(widgets_->file->text()).isFile()) {
            dialogs().showMessage(QStringLiteral("The file \"%1\" does not exist.").arg(widgets_->file->text()));
            return;
        }
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Checking the button after the connection fires showSource through the signal; the direct
    // call below sets the enabled states either way, so the box opens with the file controls
    // disabled.
    w.createNew->setChecked(true);
    showSource();
}

InsertObjectChoice InsertObjectDialog::choice() const {
    const Widgets& w = *widgets_;
    InsertObjectChoice choice;
    choice.source = w.fromFile->isChecked() ? InsertObjectChoice::Source::FromFile : InsertObjectChoice::Source::CreateNew;
    // currentRow is -1 when nothing is selected; clamping turns that into kind 0.
    choice.kind = std::max(0, w.kinds->currentRow());
    choice.file = w.file->text();
    // The Link box keeps its check while disabled, so it counts only when the source is a file.
    choice.link = w.fromFile->isChecked() && w.link->isChecked();
    choice.asIcon = w.asIcon->isChecked();
    return choice;
}

// The request is copied, but its ObjectInfo and LinkInfo pointers are not. Both must outlive the
// dialog, because accept() and the Link buttons call through them, and object must not be null.
ObjectPropertiesDialog::ObjectPropertiesDialog(const ObjectPropertiesRequest& request, QWidget* parent) : QDialog(parent), request_(request) {
    setWindowTitle(request.caption);
    auto* pages = new QTabWidget(this);
    // Details are read once here, so the General page does not refresh while the box is open.
    const ObjectInfo::Details details = request.object->objectInfo();

    auto* general = new QWidget(pages);
    auto* form = new QFormLayout(general);
    form->addRow(QStringLiteral("Type:"), new QLabel(details.type, general));
    form->addRow(QStringLiteral("Size:"),
                 new QLabel(details.size < 0 ? QStringLiteral("Unknown") : QLocale().formattedDataSize(details.size), general));
    form->addRow(QStringLiteral("Location:"), new QLabel(details.location, general));
    pages->addTab(general, QStringLiteral("General"));

    auto* view = new QWidget(pages);
    auto* viewLayout = new QVBoxLayout(view);
    auto* asContent = new QRadioButton(QStringLiteral("Display as editable information"), view);
    asIcon_ = new QRadioButton(QStringLiteral("Display as icon"), view);
    (request.object->iconic() ? asIcon_ : asContent)->setChecked(true);
    viewLayout->addWidget(asContent);
    viewLayout->addWidget(asIcon_);
    viewLayout->addStretch();
    pages->addTab(view, QStringLiteral("View"));

    // The Link page exists only when the request carries a LinkInfo.
    if (LinkInfo* link = request.link) {
        auto* linkPage = new QWidget(pages);
        auto* linkLayout = new QVBoxLayout(linkPage);
        auto* source = new QLabel(link->linkSource(), linkPage);
        source->setTextInteractionFlags(Qt::TextSelectableByMouse);
        linkLayout->addWidget(new QLabel(QStringLiteral("Link Source:"), linkPage));
        linkLayout->addWidget(source);
        auto* row = new QHBoxLayout;
        auto* open = new QPushButton(QStringLiteral("&Open Source"), linkPage);
        auto* change = new QPushButton(QStringLiteral("&Change Source..."), linkPage);
        auto* update = new QPushButton(QStringLiteral("&Update Now"), linkPage);
        auto* breakLink = new QPushButton(QStringLiteral("&Break Link"), linkPage);
        for (QPushButton* button : {open, change, update, breakLink}) row->addWidget(button);
        linkLayout->addLayout(row);
        linkLayout->addStretch();
        // These buttons act at once and ignore their results; Cancel does not undo them.
        connect(open, &QPushButton::clicked, this, [link] { link->openLinkSource(); });
        connect(update, &QPushButton::clicked, this, [link] { link->updateLink(); });
        connect(breakLink, &QPushButton::clicked, this, [link] { link->cancelLink(); });
        connect(change, &QPushButton::clicked, this, [link, source] {
            const QString name = dialogs().openFileName(QFileInfo(link->linkSource()).path(), QStringLiteral("All files (*.*)|*.*"));
            if (name.isEmpty()) return;
            // validated tells the link whether the picked name is an existing file. The label
            // refreshes only on S_OK, and it shows the source that the link then reports, not the
            // name that was picked.
            if (link->setLinkSource(name, QFileInfo(name).isFile()) == S_OK) source->setText(link->linkSource());
        });
        pages->addTab(linkPage, QStringLiteral("Link"));
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addWidget(buttons);
}

void ObjectPropertiesDialog::accept() {
    // setViewInfo runs only when the choice differs from the object's state; its result is ignored
    // and the box closes either way.
    if (asIcon_->isChecked() != request_.object->iconic()) request_.object->setViewInfo(asIcon_->isChecked());
    QDialog::accept();
}
