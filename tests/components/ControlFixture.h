#pragma once
// A rich-text control shown offscreen, with its text given and read back as RTF bytes.

#include "components/LgRichEd.h"

#include <QTest>

#include <memory>
#include <string>

class ControlFixture {
public:
    ControlFixture() {
        control->resize(400, 300);
        control->show();
        static_cast<void>(QTest::qWaitForWindowExposed(control.get()));
    }

    void load(const std::string& rtf) { control->Lines.LoadFromBytes(rtf); }
    std::string saved() { return control->Lines.SaveToBytes(); }
    void selectAll() { control->SetSelection(0, -1, false); }

    std::unique_ptr<TLgRichEdit> control = std::make_unique<TLgRichEdit>();
};
