/*
 * Gives the slider a length of 1 until a caller sets another.
 */
#include "MainModule/Edit/Player/PlayerProgressView.h"

PlayerProgressView::PlayerProgressView(QWidget* parent) : CustomSliderBar(parent)
{
    setLength(1);
}
