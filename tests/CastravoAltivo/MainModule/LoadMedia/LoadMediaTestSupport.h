/*
 * Gives the media loading tests a delegate that records how a load starts and ends, and helpers
 * that make empty folders and small files.
 */
#pragma once

#include "MainModule/LoadMedia/MediaLoaderCtr.h"
#include "MainModule/LoadMedia/MediaLoaderCtrDelegate.h"
#include "Questrel/IM_MediaItem.h"

#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QVariantList>

#include <memory>

// Records the sheet's messages.
class RecordingSheetDelegate : public MediaLoaderCtrDelegate {
public:
    int starts = 0;
    int ends = 0;
    QStringList startedFiles;
    QVariantList result;
    QVariantList cancelled;

    void mediaLoaderDidStartLoad(MediaLoaderCtr*, const QStringList& files) override
    {
        ++starts;
        startedFiles = files;
    }
    void importFileDidEnd(MediaLoaderCtr*, const QVariantList& items, const QVariantList& cancelFiles) override
    {
        ++ends;
        result = items;
        cancelled = cancelFiles;
    }
    QList<std::shared_ptr<IM_MediaItem>> items() const
    {
        QList<std::shared_ptr<IM_MediaItem>> out;
        for (const QVariant& v : result) {
            // A variant holding something else yields a null pointer, so the count still matches
            // result.
            out << v.value<std::shared_ptr<IM_MediaItem>>();
        }
        return out;
    }
    bool waitForEnd(int timeoutMs = 60000)
    {
        // The outcome is taken before the extra wait. That wait runs its full 200 ms, and a second
        // end arriving in it raises ends to 2 and overwrites result.
        const bool ended = TestWait::until([this] { return ends > 0; }, timeoutMs);
        // Nothing may follow the one end.
        TestWait::until([] { return false; }, 200);
        return ended;
    }
};

// A fresh folder under the test home.
inline QString freshFolder(const QString& name)
{
    const QString path = TestHome::path() + QStringLiteral("/") + name;
    // mkpath() leaves an existing folder's content in place, so files from an earlier run are
    // removed first.
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

inline QString touch(const QString& path, const QByteArray& data = "x")
{
    TestHome::writeFile(path, data);
    return path;
}
