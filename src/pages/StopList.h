#pragma once
// The project's stop list: the address prefixes in the project folder's "StopList", one a
// line, that are never offered as links. One list per project, which every window that edits
// it shares, so that no window's copy overwrites another's changes.

#include <QString>
#include <QStringList>

#include <optional>

namespace webpages {

class StopList {
public:
    // The project folder's stop-list file, found whatever its case.
    static QString fileName(const QString& projectDir);

    // Reads the list of `projectDir`. A missing file keeps the lines of the folder already
    // open and gives another folder an empty list.
    void open(const QString& projectDir);
    const QString& folder() const { return folder_; }
    const QStringList& lines() const { return lines_; }
    bool changed() const { return changed_; }

    void setLines(const QStringList& lines);
    // Writes the lines when they changed; false when they could not be written (they stay
    // pending then), with the system's reason in `error` when given.
    bool save(QString* error = nullptr);

private:
    QString folder_;
    QStringList lines_;
    bool changed_ = false;
};

// The address a node's stop record is about: the node's text, or what its page's first line
// '<!-- urlfordownload="...' (any case) gives, less a closing '" -->'.
QString stopRecordAddress(const QString& nodeText, const QStringList& pageLines);

// The stop list with the address put first ("insert", unless a line lower-cased equals it)
// or every line equal to it removed ("dellete"); nothing for any other word.
std::optional<QStringList> withStopRecord(const QStringList& lines, const QString& address, const QString& word);

}  // namespace webpages
