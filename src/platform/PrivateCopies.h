#pragma once
// Embedded files opened for editing: each is written into a private folder of its own
// (mode 0700) under its safe base name alone, without exec bits, and watched; what the
// desktop's program saves there comes back as the object's new bytes. Closing a copy stops
// watching and removes it with its folder, without taking anything back.

#include "richtext/RichTextFormats.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class QFileSystemWatcher;

// True for a file the desktop would run rather than show: a program, a script or a desktop
// entry, by its name or by its first bytes ("#!", an ELF header).
bool isRunnable(const QString& fileName, const QByteArray& firstBytes);

class PrivateCopies : public QObject {
    Q_OBJECT
public:
    explicit PrivateCopies(QObject* parent = nullptr);
    ~PrivateCopies() override;

    // A new private copy of `data` for the object (its open copy, if any, closed first); its
    // path, or empty with `error` set.
    QString open(const richedit::EmbeddedPtr& object, const QString& name, const QByteArray& data, QString* error);
    bool isOpen(const richedit::Embedded* object) const { return copies_.count(object) > 0; }
    bool empty() const { return copies_.empty(); }
    // The objects whose copies are open.
    std::vector<const richedit::Embedded*> objects() const;
    QString pathOf(const richedit::Embedded* object) const;
    // The object's copy now belongs to its changed version.
    void rekey(const richedit::Embedded* from, const richedit::EmbeddedPtr& to);
    void close(const richedit::Embedded* object);
    void closeAll();

signals:
    // The copy of `object` was saved with new bytes.
    void changed(const richedit::Embedded* object, const QByteArray& data);
    // A copy was closed; its file name.
    void closed(const QString& fileName);

private:
    struct Copy;
    void check(const QString& path);

    QFileSystemWatcher* watcher_;
    std::map<const richedit::Embedded*, std::unique_ptr<Copy>> copies_;
};
