#pragma once

#include "DataModule/Download/Model/DownloadModelConstants.h"

#include <QList>
#include <QMetaType>
#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <memory>

class DownloadedItem;

// The notifications other modules send the main window, and what they carry. kTimeForScheduledTask
// (no object) asks for the after-tasks action.
namespace MainWindowHandOff {

// Object: a DownloadedItemList whose files go to the Convert page; user info may hold kAminFrame.
inline const QString kAddToConverterNotification = QStringLiteral("AddToConverterNotification");
// Object: a DownloadedItemList for the Transfer page; user info may hold kAminFrame.
inline const QString kAddToTransferNotification = QStringLiteral("AddToTransferNotification");
// Object: a DownloadedItemList for a disc-burning page and for an edit window; nothing observes
// either yet.
inline const QString kAddToBurnNotification = QStringLiteral("AddToBurnNotification");
inline const QString kAddToEditNotification = QStringLiteral("AddToEditNotification");
// No object: the Convert page's import menu asks for the device or the camcorder window.
inline const QString kAddMediaItemFromMobileDevicesNotification =
    QStringLiteral("AddMediaItemFromMobileDevicesNotification");
inline const QString kAddMediaItemFromCamerDevicesNotification =
    QStringLiteral("AddMediaItemFromCamerDevicesNotification");
// Object: the connected device's name (text).
inline const QString kMobileDeviceConnectBubbleNotification = QStringLiteral("MobileDeviceConnectBubbleNotification");
// The fly-in's start rectangle in the main window's bottom-left coordinates, as "{{x, y}, {w, h}}".
inline const QString kAminFrame = QStringLiteral("AminFrame");

using DownloadedItemList = QList<std::shared_ptr<DownloadedItem>>;

// "{{x, y}, {w, h}}" (blanks anywhere, signed decimal numbers) to a rectangle; anything else gives
// the zero rectangle.
QRectF rectFromString(const QString& text);
// The form rectFromString reads.
QString stringFromRect(const QRectF& rect);

} // namespace MainWindowHandOff

Q_DECLARE_METATYPE(MainWindowHandOff::DownloadedItemList)
