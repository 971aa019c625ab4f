#include "windows/archive/DialogsZipUi.h"

#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace {

QString fromLibrary(const std::string& text) { return QString::fromStdString(text); }

std::optional<std::string> chosen(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

}  // namespace

MsgResult DialogsZipUi::messageBox(const std::string& text, const std::string&, MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok:
        dialogs().showMessage(fromLibrary(text));
        return MsgResult::Ok;
    case MsgButtons::OkCancel:
        return dialogs().confirm(fromLibrary(text), Dialogs::Buttons::OkCancel) ? MsgResult::Ok : MsgResult::Cancel;
    case MsgButtons::YesNo:
        return dialogs().confirm(fromLibrary(text), Dialogs::Buttons::YesNo) ? MsgResult::Yes : MsgResult::No;
    }
    return MsgResult::Cancel;
}

std::optional<std::string> DialogsZipUi::chooseFile(const std::string&, const std::string& filter,
                                                    const std::string& initialFolder) {
    return chosen(dialogs().openFileName(fromLibrary(initialFolder), fromLibrary(filter)));
}

std::optional<std::string> DialogsZipUi::chooseFolder(const std::string& startFolder) {
    return chosen(dialogs().chooseFolder(fromLibrary(startFolder)));
}

void DialogsZipUi::setBusyCursor(bool busy) {
    // The library may ask twice in a row (a question box in the middle of a pass turns it off
    // and on again); the override cursors of Qt stack, so only changes are passed on.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

void DialogsZipUi::processMessages() { QCoreApplication::processEvents(); }
