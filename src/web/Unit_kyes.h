#pragma once
// The search-phrase window.

#include <QCheckBox>
#include <QWidget>

class TForm_keys : public QWidget {
    Q_OBJECT
public:
    TForm_keys();
    QCheckBox* CheckBox1;

    // Sets `value` to the lower-cased value of `key` in the page's header lines; leaves it
    // unchanged when the file is missing or no line carries the key.
    void FindKomand(const QString& fileName, const QString& key, QString& value) const;
};

extern TForm_keys* Form_keys;
