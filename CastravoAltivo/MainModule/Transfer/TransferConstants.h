#pragma once

#include <QString>

#include <memory>

class IMobileDevice;
class QVMobileDeviceItem;

// Posted by the connection flow. Object: the connected QVMobileDeviceItem (as
// std::shared_ptr<QVMobileDeviceItem>), posted from the GUI thread once the device is loaded.
inline const QString kMobileDeviceConnectSuccessed = QStringLiteral("MobileDeviceConnectSuccessed");
// Object: the device (std::shared_ptr<IMobileDevice>); posted on the device layer's thread.
inline const QString kMobileDeviceDisConnected = QStringLiteral("MobileDeviceDisConnected");
// Object: the device; the current device's attempt ended without a connection. Device thread.
inline const QString kMobileDeviceConnectEndAndFailed = QStringLiteral("MobileDeviceConnectEndAndFailed");

// Usage events of the module.
inline const QString kTransferCollectCategory = QStringLiteral("Transfer");
inline const QString kTransferConnectStateAction = QStringLiteral("Transfer_Connect_State");
inline const QString kTransferDeviceinfoAction = QStringLiteral("Deviceinfo");
inline const QString kTransferFormatAction = QStringLiteral("TransferFormat");
inline const QString kTransferAllStartAction = QStringLiteral("Transfer_All_Start");

// Texts of the connection pages come from this translation context.
inline constexpr const char* kDeviceConnectContext = "DeviceConnect";

using MobileDevicePtr = std::shared_ptr<IMobileDevice>;
using MobileDeviceItemPtr = std::shared_ptr<QVMobileDeviceItem>;
