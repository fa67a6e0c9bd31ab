/*
 * Fills the combo box with encodings and reads the choice back through the item data, so the
 * values need not follow the list order.
 */
#include "DataModule/Converter/Controller/LoadSubtitle/EncodingPopUpButton.h"

#include <QCoreApplication>

EncodingPopUpButton::EncodingPopUpButton(QWidget* parent) : QComboBox(parent) {}

void EncodingPopUpButton::setEncodings(const QList<SubtitleEncoding>& encodings, int32_t selectedValue)
{
    clear();
    addItem(QCoreApplication::translate("Localizable", "Automatic"), -1);
    int selected = 0;
    for (const SubtitleEncoding& encoding : encodings) {
        if (encoding.value == selectedValue) {
            // Taken before the item is added, so it equals its index: the first encoding gets 1,
            // after "Automatic" at 0.
            selected = count();
        }
        addItem(QCoreApplication::translate("Localizable", encoding.englishName), encoding.value);
    }
    setCurrentIndex(selected);
}

void EncodingPopUpButton::selectItemAtIndex(int index)
{
    // With 5 items, index 3 is accepted and 4 is ignored.
    if (index + 2 <= count()) {
        setCurrentIndex(index);
    }
}

int32_t EncodingPopUpButton::selectedTag() const
{
    return currentIndex() < 0 ? -1 : currentData().toInt();
}
