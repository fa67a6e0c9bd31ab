/*
 * Gives the conversion list tests a list with controllable surroundings, a scripted engine task,
 * helpers that answer message boxes, and probes of the finished files. The fixture routes the
 * list's services to its own fields, so a test sets free space or a task factory and reads back
 * the sounds and power requests. Tasks report start and cancellation through the event loop, but
 * finished sources and the end at once. Box helpers that work on a timer must be armed before the
 * step that opens the box, since a modal box holds up its caller.
 */
#include "ConvertListTestSupport.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "ConverterTestSupport.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "DataModule/Converter/ConverterConstants.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Platform/NotificationCenter.h"
#include "Questrel/IM_MediaItem.h"
#include "Velmora/IM_ConvertTaskDelegate.h"
#include "Velmora/Velmora.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTimer>

namespace ConvertListTestSupport {

ListFixture::ListFixture()
{
    ConverterTestSupport::formats();
    // A folder of its own, so that cases of one test do not see each other's files.
    static int made = 0;
    // The counter is shared by all fixtures in the process: the first gets Converted1, the next
    // Converted2.
    folder = TestHome::path() + QStringLiteral("/Converted%1").arg(++made);
    QDir().mkpath(folder);
    CommonFunUI::setDir(folder, kConvertedPathKey);
    list = std::make_unique<ConvertingViewCtrl>();
    list->setDelegate(&page);
    ConvertingListServices services;
    // Reads the fixture's fields at each call, so a test may change them after construction. The
    // first key that is a prefix of the path decides; a path that matches none gets volume 1 with
    // the default free space.
    services.volumeSpace = [this](const QString& path) {
        for (auto it = volumes.cbegin(); it != volumes.cend(); ++it) {
            if (path.startsWith(it.key())) {
                return ConvertVolumeSpace{it->first, it->second};
            }
        }
        return ConvertVolumeSpace{1, freeMegabytes};
    };
    services.enabledPowersave = [this](bool enable) { powersave << enable; };
    services.playFinishedSound = [this] { ++sounds; };
    services.createConvertTask = [this](std::shared_ptr<IM_MediaItem> item, const QString& output,
                                        std::weak_ptr<IM_ConvertTaskDelegate> delegate) {
        // Checked for each task, so a test can install its factory after the fixture is built.
        // Without one, the engine's own task is created.
        if (taskFactory) {
            return taskFactory(std::move(item), output, std::move(delegate));
        }
        return Velmora::createConvertTask(std::move(item), output, std::move(delegate), true);
    };
    list->setServices(std::move(services));
    // Revealing a file does nothing here, so no file manager opens during a test.
    list->setRevealFile([](const QString&) {});
    list->view()->resize(900, 600);
}

ListFixture::~ListFixture()
{
    // The list goes first, while the page and the fields its services reach through the captured
    // pointer are still alive, whatever order the members are declared in.
    list.reset();
}

void ListFixture::addTitles(const QStringList& titles)
{
    // The items are collected and handed over in one call, so the list sees one addition however
    // many titles there are.
    QList<std::shared_ptr<IM_MediaItem>> items;
    for (const QString& title : titles) {
        auto item = ConverterTestSupport::itemWithFormat(ConverterTestSupport::kMP4FormatId);
        item->setDstTitle(title);
        items << item;
    }
    list->addMediaFiles(items);
}

QStringList ListFixture::titles() const
{
    QStringList titles;
    for (const auto& row : list->rows()) {
        titles << row->displayName();
    }
    return titles;
}

FakeTask::FakeTask(std::shared_ptr<IM_MediaItem> item, QString output, std::weak_ptr<IM_ConvertTaskDelegate> delegate)
    : m_item(std::move(item)), m_output(std::move(output))
{
    addDelegate(delegate);
}

namespace {

// Engine messages come from the event loop, as the real engine's do.
void later(FakeTask* task, const std::function<void(FakeTask&)>& step)
{
    // Holds the task weakly: if it is destroyed before the loop gets here, the step is dropped.
    // The task must be owned by a shared_ptr, or the weak pointer is empty from the start and
    // nothing is ever delivered.
    QTimer::singleShot(0, qApp, [weak = task->weak_from_this(), step] {
        if (const auto alive = weak.lock()) {
            step(*alive);
        }
    });
}

} // namespace

void FakeTask::start()
{
    ++starts;
    // The state changes at once but the delegates hear of it later, so a caller sees a converting
    // task before any start message.
    m_state = ConvertTaskStateConverting;
    later(this, [](FakeTask& task) {
        for (const auto& delegate : task.delegates()) {
            delegate->mediaConvertStartTask(task);
        }
    });
}

void FakeTask::pause()
{
    // Pausing and resuming change just the state; no delegate is told.
    m_state = ConvertTaskStatePaused;
}

void FakeTask::resume()
{
    m_state = ConvertTaskStateConverting;
}

void FakeTask::cancel()
{
    if (isStop()) {
        return;
    }
    // Until the loop runs the step, the task keeps its old state. Then every delegate gets the end
    // message before any gets the cancelled one: with two delegates, end, end, cancelled,
    // cancelled.
    later(this, [](FakeTask& task) {
        task.end(ConvertTaskStateCancelled);
        for (const auto& delegate : task.delegates()) {
            delegate->mediaConvertCanceledTask(task);
        }
    });
}

void FakeTask::finishSources(int count)
{
    // Delivered directly, without the event loop. A count of 3 with two delegates makes six calls;
    // zero makes none.
    for (int i = 0; i < count; ++i) {
        for (const auto& delegate : delegates()) {
            delegate->mediaConvertFinishOneFile(*this);
        }
    }
}

void FakeTask::end(ConvertTaskState state)
{
    // Set before the calls, so a delegate that asks the task for its state already finds the final
    // one.
    m_state = state;
    for (const auto& delegate : delegates()) {
        delegate->mediaConvertEndTask(*this);
    }
}

void whenBoxShown(const std::function<void(MGMessageBox&)>& act, QString* message)
{
    // Polls from a timer because a modal box runs its own event loop, in which timers still fire
    // while the caller is blocked. The message pointer must stay valid until the box is answered
    // or the ten seconds are over.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // Forgotten by the clock, as ModalWait does, not by counting ticks a loaded machine drops.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, act, clock, message] {
        MGMessageBox* shown = qobject_cast<MGMessageBox*>(QApplication::activeModalWidget());
        if (!shown) {
            // A box need not be the active modal widget, so visible top-level windows are searched
            // as well; if several match, the last one is taken.
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<MGMessageBox*>(widget); box && box->isVisible()) {
                    shown = box;
                }
            }
        }
        if (shown && shown->isVisible()) {
            // Stopped before acting, because the action may spin the event loop and a further tick
            // would answer twice. The timer is deleted later, as this code runs inside its own
            // signal.
            timer->stop();
            timer->deleteLater();
            if (message) {
                *message = shown->messageField()->text();
            }
            act(*shown);
        } else if (clock->hasExpired(10000)) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

void answerDefault(QString* message)
{
    // Answers one box and is then spent; arm it again for the next one.
    whenBoxShown([](MGMessageBox& box) { QTest::mouseClick(box.defaultButton(), Qt::LeftButton); }, message);
}

void answerOther(QString* message)
{
    whenBoxShown([](MGMessageBox& box) { QTest::mouseClick(box.secondButton(), Qt::LeftButton); }, message);
}

QString takeSheetMessage()
{
    // Does not wait for a sheet: pending events are handled once, and if none is up the result is
    // a null string.
    QCoreApplication::processEvents();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<MGMessageBox*>(widget); box && box->isVisible() && box->isSheet()) {
            // Read before the click, which may close and destroy the box.
            const QString message = box->messageField()->text();
            QTest::mouseClick(box->defaultButton(), Qt::LeftButton);
            QCoreApplication::processEvents();
            return message;
        }
    }
    return {};
}

NotificationCount::NotificationCount(const QString& name)
{
    NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification&) { ++m_count; });
}

NotificationCount::~NotificationCount()
{
    // The callback captures this object, so it has to be unregistered before the object goes.
    NotificationCenter::defaultCenter().removeObserver(this);
}

BoxAnswers::BoxAnswers(int button)
{
    m_timer.setInterval(5);
    // Keeps answering every box that becomes the active modal widget until this object is
    // destroyed, and logs each text before its click. Button 1 is the default, 2 the second, and
    // any other number the third.
    QObject::connect(&m_timer, &QTimer::timeout, [this, button] {
        auto* box = qobject_cast<MGMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            return;
        }
        messages << box->messageField()->text();
        MGHoverButton* target = button == 1   ? box->defaultButton()
                                : button == 2 ? box->secondButton()
                                              : box->thirdButton();
        QTest::mouseClick(target, Qt::LeftButton);
    });
    m_timer.start();
}

namespace {

// What ffprobe prints quietly for the arguments; empty when it cannot read the file.
QByteArray ffprobe(QStringList arguments)
{
    // Prepended in reverse, so the command line begins with -v quiet.
    arguments.prepend(QStringLiteral("quiet"));
    arguments.prepend(QStringLiteral("-v"));
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), arguments);
    // A program that cannot be started, one still running after 30 seconds and a non-zero exit all
    // give the same empty result.
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) {
        return {};
    }
    return probe.readAllStandardOutput();
}

} // namespace

double probedDuration(const QString& path)
{
    const QJsonObject format = QJsonDocument::fromJson(ffprobe({QStringLiteral("-of"), QStringLiteral("json"),
                                                                 QStringLiteral("-show_format"), path}))
                                   .object()
                                   .value(QLatin1String("format"))
                                   .toObject();
    bool ok = false;
    // ffprobe writes the duration as a JSON string, such as "12.480000", so it is read as text and
    // then converted. If it is missing, the empty text fails to convert and the result is -1.
    const double seconds = format.value(QStringLiteral("duration")).toString().toDouble(&ok);
    return ok ? seconds : -1;
}

QStringList videoPacketHashes(const QString& path)
{
    // One hash per packet of the first video stream, in the order ffprobe prints them. Equal lists
    // mean equal packet data, whatever the container. With p=0 the section name is left out, so a
    // line is the bare hash.
    const QByteArray hashes =
        ffprobe({QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_data_hash"),
                 QStringLiteral("MD5"), QStringLiteral("-show_entries"), QStringLiteral("packet=data_hash"),
                 QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    return QString::fromLatin1(hashes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

VideoProbe probedVideo(const QString& path)
{
    const QByteArray line =
        ffprobe({QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=width,height,bit_rate"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    const QStringList fields = QString::fromUtf8(line).trimmed().split(QLatin1Char(','));
    // A readable stream gives a line such as 1280,720,2500000. No video stream or a failed probe
    // leaves a single empty field and ends here. A bit rate printed as N/A passes and is read as
    // 0.
    if (fields.size() != 3) {
        return {};
    }
    return {fields[0].toInt(), fields[1].toInt(), fields[2].toLongLong()};
}

} // namespace ConvertListTestSupport
