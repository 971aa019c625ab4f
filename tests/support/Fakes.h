#pragma once
// Scripted stand-ins for the program's dialog boxes and outside programs.

#include "platform/Dialogs.h"
#include "platform/Launcher.h"

#include <QStringList>

#include <deque>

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
        if (answers.empty()) return true;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    QString openFileName(const QString&, const QString&) override {
        if (files.empty()) return {};
        QString file = files.front();
        files.pop_front();
        return file;
    }
};

class RecordingLauncher : public Launcher {
public:
    RecordingLauncher() { setLauncher(this); }
    ~RecordingLauncher() override { setLauncher(nullptr); }

    QStringList started;  // command lines, in order
    QStringList opened;   // targets of "open", in order

    void startProgram(const QString& commandLine) override { started.append(commandLine); }
    void shellOpen(const QString& target) override { opened.append(target); }
};
