#pragma once
// Scripted stand-ins for the program's dialog boxes and outside programs.

#include "platform/Dialogs.h"
#include "platform/Launcher.h"

#include <QColor>
#include <QFont>
#include <QMap>
#include <QPrinter>
#include <QStringList>

#include <deque>
#include <functional>
#include <utility>

class FakeDialogs : public Dialogs {
public:
    FakeDialogs() { setDialogs(this); }
    ~FakeDialogs() override { setDialogs(nullptr); }

    QStringList messages;       // every text shown, in order
    QStringList confirmations;  // every question asked, in order
    std::deque<bool> answers;   // answers to the next questions; true when empty
    std::deque<QString> files;  // answers to the next file boxes; empty (cancel) when none

    void showMessage(const QString& text) override { messages.append(text); }
    bool confirm(const QString& text, Buttons) override {
        confirmations.append(text);
        return take(answers, true);
    }
    QStringList warnings;         // every warning shown, in order
    std::deque<Answer> choices;   // answers to the next Yes/No/Cancel questions; Yes when empty
    std::deque<QString> saveFiles;  // answers to the next save boxes; empty (cancel) when none
    std::deque<QFont> fonts;        // answers to the next font boxes; cancel when none
    std::deque<QString> printFiles;  // a PDF file for each next print box; cancel when none
    std::deque<QString> folders;     // answers to the next folder boxes; empty (cancel) when none

    QString openFileName(const QString&, const QString&) override { return take(files); }
    void showWarning(const QString& text) override { warnings.append(text); }
    Answer askYesNoCancel(const QString& text) override {
        confirmations.append(text);
        return take(choices, Answer::Yes);
    }
    QStringList saveFolders;  // the folder each save box started in, in order
    QString saveFileName(const QString& folder, const QString&) override {
        saveFolders.append(folder);
        return take(saveFiles);
    }
    std::deque<QColor> fontColors;  // colours picked in the next font boxes; none picked when empty
    bool chooseFont(QFont& font, QColor& color) override {
        if (fonts.empty()) return false;
        font = take(fonts);
        if (!fontColors.empty()) color = take(fontColors);
        return true;
    }
    bool choosePrinter(QPrinter& printer) override {
        const QString file = take(printFiles);
        if (file.isEmpty()) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    }

    QString chooseFolder(const QString&) override { return take(folders); }
    QStringList errors;  // "caption: text" of every error box, in order
    std::deque<InsertObjectChoice> insertObjects;  // answers to the next insert-object boxes; cancel when none
    // What the next properties boxes do with the object before they end (true for OK); cancel
    // when none.
    std::deque<std::function<bool(const ObjectPropertiesRequest&)>> objectPropertiesAnswers;
    QStringList propertiesCaptions;  // every properties box's caption, in order

    void showError(const QString& caption, const QString& text) override { errors.append(caption + QStringLiteral(": ") + text); }
    bool insertObject(InsertObjectChoice& choice) override {
        if (insertObjects.empty()) return false;
        choice = take(insertObjects);
        return true;
    }
    bool objectProperties(const ObjectPropertiesRequest& request) override {
        propertiesCaptions.append(request.caption);
        if (objectPropertiesAnswers.empty()) return false;
        return take(objectPropertiesAnswers)(request);
    }

private:
    // The next scripted answer, or `none` when the script has run out.
    template <typename T>
    static T take(std::deque<T>& queue, T none = {}) {
        if (queue.empty()) return none;
        T front = std::move(queue.front());
        queue.pop_front();
        return front;
    }
};

class RecordingLauncher : public Launcher {
public:
    RecordingLauncher() { setLauncher(this); }
    ~RecordingLauncher() override { setLauncher(nullptr); }

    QStringList started;               // command lines, in order
    QStringList opened;                // targets of "open", in order
    QList<QStringList> processes;      // program and arguments of each process, in order
    QStringList wordProcessorDocuments;  // documents handed to the word processor, in order
    QMap<QString, QString> schemePrograms;  // the program named for each scheme; none for others
    QList<QUrl> addresses;             // addresses handed to their scheme's program, in order

    void startProgram(const QString& commandLine) override { started.append(commandLine); }
    void shellOpen(const QString& target) override { opened.append(target); }
    void openAddress(const QUrl& address) override { addresses.append(address); }
    void startProcess(const QString& program, const QStringList& arguments) override { processes.append(QStringList{program} + arguments); }
    void openInWordProcessor(const QString& document) override { wordProcessorDocuments.append(document); }
    QString schemeProgram(const QString& scheme) override { return schemePrograms.value(scheme); }
};
