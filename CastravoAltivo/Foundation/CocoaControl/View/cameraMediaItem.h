#pragma once

#include <QString>

// One camcorder disk or AVCHD folder of the camcorder import, as far as the camera chooser
// reads it. The camcorder import's own entry derives from it.
class cameraMediaItem {
public:
    virtual ~cameraMediaItem() = default;

    QString productName() const { return m_productName; }
    void setProductName(const QString& name) { m_productName = name; }
    // May be empty.
    QString vendorName() const { return m_vendorName; }
    void setVendorName(const QString& name) { m_vendorName = name; }
    // Identifies the entry.
    QString serialNumberID() const { return m_serialNumberID; }
    void setSerialNumberID(const QString& serial) { m_serialNumberID = serial; }

private:
    QString m_productName;
    QString m_vendorName;
    QString m_serialNumberID;
};
