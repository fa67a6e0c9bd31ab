/*
 * Reports each delegate's destruction to the shared tip, so that the tip forgets its pointer.
 */
#include "Foundation/CocoaControl/Window/ShowTipMessageDelegate.h"

#include "Foundation/CocoaControl/Cell/CellTextField.h"
#include "Foundation/CocoaControl/Window/ShowTipMessage.h"
#include "Foundation/CocoaControl/Window/TipBubbleWindow.h"

ShowTipMessageDelegate::~ShowTipMessageDelegate()
{
    ShowTipMessage::delegateDestroyed(this);
}
