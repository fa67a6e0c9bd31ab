#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtPlugin>

#include <cstdint>

class IM_MediaBrowserControllerDelegate;

// What the test plug-in recorded of its host, read by the tests through a second interface of the
// plug-in's root object.
class RecordingBrowser {
public:
    virtual ~RecordingBrowser() = default;
    // "name argument" per call of the controller interface, in order.
    virtual QStringList calls() const = 0;
    virtual QString downloadFolder() const = 0;
    virtual int64_t maxDownloads() const = 0;
    virtual int parameterCalls() const = 0;
    virtual QVariantMap parameters() const = 0;
    virtual IM_MediaBrowserControllerDelegate* host() const = 0;
    // The user adds these (path, shown name) items: the plug-in's own items go to the host's adder.
    virtual bool pick(const QList<QPair<QString, QString>>& items) = 0;
};

#define kRecordingBrowserIID "com.castravo.tests.RecordingBrowser/1.0"
Q_DECLARE_INTERFACE(RecordingBrowser, kRecordingBrowserIID)
