/*
 * Remembers which file's lines were last shown, so that a later reload can decide whether to
 * replace the view.
 */
#include "textfiles/ShownLines.h"

namespace textfiles {

void ShownLines::remember(const QString& file, const QStringList& lines) {
    file_ = file;
    lines_ = lines;
    known_ = true;
}

bool ShownLines::takesAnew(const QString& file, const QStringList& onDisk, bool unsavedEdits) const {
    if (!known_ || file != file_) return true;
    // For the same file, the disk lines are taken only when they differ and there are no unsaved
    // edits.
    return onDisk != lines_ && !unsavedEdits;
}

}  // namespace textfiles
