#pragma once
// The lines a window shows and edits, as it last read them from their file or wrote them
// there. When the window becomes active again it takes the file's lines anew only when the
// file changed since, and never over edits it has not written yet: nothing the user typed is
// thrown away, and a change made elsewhere still shows.

#include <QString>
#include <QStringList>

namespace textfiles {

class ShownLines {
public:
    // The window read `lines` from `file`, or wrote them there.
    void remember(const QString& file, const QStringList& lines);
    const QStringList& lines() const { return lines_; }

    // Whether the window shows `onDisk`, what `file` holds now: always when `file` is not the
    // one it last read or wrote; otherwise only when the file changed since and the window
    // holds no unsaved edits.
    bool takesAnew(const QString& file, const QStringList& onDisk, bool unsavedEdits) const;

private:
    QString file_;
    QStringList lines_;
    bool known_ = false;
};

}  // namespace textfiles
