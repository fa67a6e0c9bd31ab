#pragma once

// Stand-ins for what the records talk to: a conversion task the test drives like the engine
// would, and small real files.

#include "Questrel/IM_MediaItem.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/IM_ConvertTaskDelegate.h"

#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

class FakeConvertTask : public IM_ConvertTask {
public:
    ConvertTaskState state() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_state;
    }
    int32_t progressPercent() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_percent;
    }
    uint64_t tmRemain() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_remain;
    }
    QString outputFile() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_output;
    }
    std::shared_ptr<IM_MediaItem> mediaItem() const override { return m_item; }

    void setOutputFile(const QString& path)
    {
        QMutexLocker lock(&m_mutex);
        m_output = path;
    }
    void setMediaItem(std::shared_ptr<IM_MediaItem> item) { m_item = std::move(item); }

    void pause() override {}
    void resume() override {}
    void cancel() override {}
    void syncCancel() override {}

    // What the engine does, to every delegate, each held for the length of its call.
    void start() override
    {
        setState(ConvertTaskState(2));
        for (const auto& delegate : delegates()) {
            delegate->mediaConvertStartTask(*this);
        }
    }
    void progress(int32_t percent, uint64_t remain, ConvertTaskState state = ConvertTaskStateConverting)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_percent = percent;
            m_remain = remain;
            m_state = state;
        }
        for (const auto& delegate : delegates()) {
            delegate->mediaConvertProgressTask(*this);
        }
    }
    void end(ConvertTaskState state)
    {
        setState(state);
        for (const auto& delegate : delegates()) {
            delegate->mediaConvertEndTask(*this);
        }
    }

private:
    void setState(ConvertTaskState state)
    {
        QMutexLocker lock(&m_mutex);
        m_state = state;
    }

    mutable QMutex m_mutex;
    ConvertTaskState m_state = ConvertTaskStateNotStarted;
    int32_t m_percent = 0;
    uint64_t m_remain = 0;
    QString m_output;
    std::shared_ptr<IM_MediaItem> m_item;
};

namespace ModelTest {

// A folder of its own inside the test's temporary home.
inline QString folder(const QString& name)
{
    const QString path = TestHome::path() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    return path;
}

// A real file of `bytes` bytes; its path.
inline QString makeFile(const QString& path, int bytes = 16)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray(bytes, 'm'));
    }
    return path;
}

// Where the freedesktop Trash of the test's home keeps a trashed file of that name.
inline QString trashed(const QString& name)
{
    return TestHome::path() + QStringLiteral("/.local/share/Trash/files/") + name;
}

} // namespace ModelTest
