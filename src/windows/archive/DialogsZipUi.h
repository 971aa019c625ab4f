#pragma once
// The ZIP library's boxes, choosers, pump and busy cursor on the program's own dialog service,
// so that the archive window's questions are answered by the user, or by a script in tests.

#include "zip/ZipPlatform.h"

class DialogsZipUi : public ZipUi {
public:
    MsgResult messageBox(const std::string& text, const std::string& caption, MsgButtons buttons) override;
    std::optional<std::string> chooseFile(const std::string& title, const std::string& filter,
                                          const std::string& initialFolder) override;
    std::optional<std::string> chooseFolder(const std::string& startFolder) override;
    void setBusyCursor(bool busy) override;

protected:
    void processMessages() override;

private:
    bool busy_ = false;
};
