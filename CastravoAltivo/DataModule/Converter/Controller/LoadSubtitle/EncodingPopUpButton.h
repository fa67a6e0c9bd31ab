#pragma once

#include "DataModule/Converter/Controller/LoadSubtitle/SubtitleEncodings.h"

#include <QComboBox>

// The encoding choice of the subtitle file chooser: "Automatic" (tag −1) then the encodings,
// each item's data its encoding value. The last item can never be chosen by index from code.
class EncodingPopUpButton : public QComboBox {
    Q_OBJECT
public:
    explicit EncodingPopUpButton(QWidget* parent = nullptr);

    // Fills the list and ticks `selectedValue`, or "Automatic" when it is not listed.
    void setEncodings(const QList<SubtitleEncoding>& encodings, int32_t selectedValue);
    void selectItemAtIndex(int index);
    // The value of the chosen item; −1 for automatic.
    int32_t selectedTag() const;
};
