#pragma once

#include "MainModule/Convert/Convertering/ConvertingViewCtrl.h"
#include "MainModule/Convert/Convertering/ConvertingViewCtrlDelegate.h"
#include "Velmora/IM_ConvertTask.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class IM_MediaItem;
class MGMessageBox;

// What the converting-list tests share: a page that notes what the list tells it, a list with
// recorded services over a temporary output folder, engine tasks under the test's control, and
// helpers for message boxes and notifications.
namespace ConvertListTestSupport {

class FakePage : public ConvertingViewCtrlDelegate {
public:
    QStringList calls;
    std::vector<std::shared_ptr<IM_ConvertTask>> finished;

    void convertingViewChangeConvertState(ConvertingViewCtrl*, bool converting) override
    {
        calls << QStringLiteral("state:%1").arg(int(converting));
    }
    void convertingViewChangeMergeEnabled(ConvertingViewCtrl*, bool enabled) override
    {
        calls << QStringLiteral("merge:%1").arg(int(enabled));
    }
    void convertingViewConverterFinish(ConvertingViewCtrl*, const std::shared_ptr<IM_ConvertTask>& task) override
    {
        calls << QStringLiteral("finish");
        finished.push_back(task);
    }
    void convertingViewConvertSameAsSource(ConvertingViewCtrl*) override { calls << QStringLiteral("sameAsSource"); }
};

// A list over the output folder `folder` (the "convertedPath" setting), its page, and what its
// services were asked. Every volume has `freeMegabytes` free unless `volumes` names its device by
// folder prefix.
struct ListFixture {
    ListFixture();
    ~ListFixture();

    QString folder;
    FakePage page;
    std::unique_ptr<ConvertingViewCtrl> list;
    QList<bool> powersave;
    int sounds = 0;
    double freeMegabytes = 1e9;
    // Folder prefix → (device, free megabytes).
    QHash<QString, std::pair<uint64_t, double>> volumes;
    // Replaces the engine when set.
    ConvertingListServices::TaskFactory taskFactory;

    // Rows of unprobed MP4 items, one per title.
    void addTitles(const QStringList& titles);
    QStringList titles() const;
};

// A task whose state and messages the test drives; its own messages come from the event loop and
// are dropped once the task is gone. Made with std::make_shared. A merged item sends one "finish
// one file" per child through `finishSources`.
class FakeTask : public IM_ConvertTask, public std::enable_shared_from_this<FakeTask> {
public:
    FakeTask(std::shared_ptr<IM_MediaItem> item, QString output, std::weak_ptr<IM_ConvertTaskDelegate> delegate);

    ConvertTaskState state() const override { return m_state; }
    int32_t progressPercent() const override { return 0; }
    uint64_t tmRemain() const override { return 0; }
    QString outputFile() const override { return m_output; }
    std::shared_ptr<IM_MediaItem> mediaItem() const override { return m_item; }
    void start() override;
    void pause() override;
    void resume() override;
    void cancel() override;
    void syncCancel() override { cancel(); }

    void setState(ConvertTaskState state) { m_state = state; }
    void finishSources(int count);
    // Ends with `state` (6 failed, 7 succeeded) and tells the delegates.
    void end(ConvertTaskState state);
    int starts = 0;

private:
    std::shared_ptr<IM_MediaItem> m_item;
    QString m_output;
    ConvertTaskState m_state = ConvertTaskStateNotStarted;
};

// The next modal message box (or sheet) that shows is handed to `act`; its message is kept in
// `*message` when given. A box that never shows is forgotten after a while.
void whenBoxShown(const std::function<void(MGMessageBox&)>& act, QString* message = nullptr);
// Clicks the default button of the next box and notes its message.
void answerDefault(QString* message = nullptr);
void answerOther(QString* message = nullptr);
// The message of a sheet on screen now, closing it; empty when none is shown.
QString takeSheetMessage();

// Answers every message box shown while it lives with one button (1 default, 2 other, 3 third)
// and keeps the messages; stops with its owner, so no answer leaks into the next case.
class BoxAnswers {
public:
    explicit BoxAnswers(int button);
    QStringList messages;

private:
    QTimer m_timer;
};

// Counts posts of a notification while alive.
class NotificationCount {
public:
    explicit NotificationCount(const QString& name);
    ~NotificationCount();
    int count() const { return m_count; }

private:
    int m_count = 0;
};

// The duration in seconds of a media file as ffprobe reads it; -1 when it cannot.
double probedDuration(const QString& path);

// The MD5 of every packet of the first video stream, in file order; empty when ffprobe cannot read it.
QStringList videoPacketHashes(const QString& path);

// ffprobe's width, height and bit rate of a file's video stream; zeros when it cannot read them.
struct VideoProbe {
    int width = 0;
    int height = 0;
    int64_t bitRate = 0;
};
VideoProbe probedVideo(const QString& path);

} // namespace ConvertListTestSupport
