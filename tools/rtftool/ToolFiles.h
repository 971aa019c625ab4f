#pragma once
// The rtftool commands' file access over the platform's file wrapper; a failure throws with
// the path, which the tool's main prints.

#include "components/LgRichEd.h"

#include <QApplication>
#include <QByteArray>

#include <string>
#include <string_view>

QByteArray readInputFile(const std::string& path);
void writeOutputFile(const std::string& path, const QByteArray& bytes);
// The bytes of a QByteArray, without a copy.
std::string_view bytesOf(const QByteArray& bytes);

// A rich-text control holding the file as the editor loads it: RTF or plain text by the
// extension, RTF first and plain text when refused for any other name.
class LoadedControl {
public:
    explicit LoadedControl(const std::string& path);
    TLgRichEdit& control() { return control_; }

private:
    int argc_;
    QApplication application_;
    TLgRichEdit control_;
};
