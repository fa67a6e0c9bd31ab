#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The task messages a downloading row shows.
enum class DLoadingCallback {
    Reset,
    SniffingStarted,
    SniffingProgress,
    SniffingCanceled,
    SniffingCompleted,
    SniffingFailed,
    DownloadStarted,
    Downloading,
    WillPause,
    Paused,
    Canceled,
    DownloadFailed,
    Completed,
    Finished,
};

// What the row knows of its task when a message comes.
struct DLoadingTaskFacts {
    int32_t status = 0;
    int64_t mediaSize = 0;
    int64_t downloadedSize = 0;
    // The speed of a Downloading message, bytes per second.
    int64_t speed = 0;
    // The number of a SniffingProgress message, 0 to 100.
    int32_t number = 0;
    int32_t content = 0;
    QString mediaTitle;
    QString pageUrl;
    bool youTube = false;
    // One of the sites whose videos need the user's own browser login.
    bool loginSite = false;
};

enum class DLoadingStatusClick { None, OpenPage, PostRecord };

struct DLoadingStatusLine {
    bool shown = true;
    QString text;
    bool orange = false;
    bool clickable = false;
    DLoadingStatusClick click = DLoadingStatusClick::None;
    QString url;
};

struct DLoadingBar {
    bool shown = true;
    bool indeterminate = false;
    bool animated = false;
    // Nothing keeps the bar's value.
    std::optional<double> value;
};

struct DLoadingPercent {
    bool shown = true;
    // Nothing keeps the text.
    std::optional<QString> text;
};

// Which of the row's own buttons a status offers; the row's delete button never shows.
struct DLoadingRowButtons {
    bool pause = false;
    bool resume = false;
    bool retry = false;
    bool stop = false;
    // Statuses outside 0 to 9 leave the buttons as they are.
    bool unchanged = false;
};

// Everything one message changes in a row; an empty member leaves that part as it is.
struct DLoadingItemLook {
    QString title;
    std::optional<DLoadingStatusLine> status;
    std::optional<int32_t> buttonsState;
    // An indeterminate bar turns still and determinate before the rest is applied.
    bool determinateFirst = false;
    std::optional<DLoadingBar> bar;
    std::optional<DLoadingPercent> percent;
    bool setBrowserSafari = false;
    bool hideSubtitleBox = false;
    QString logLine;
};

// The plain decisions of a downloading row, without any widget. Stateless.
namespace DLoadingItemLookFor {

DLoadingItemLook look(DLoadingCallback callback, const DLoadingTaskFacts& facts);
// The message that shows a task of that status when its row is shown; nothing for others.
std::optional<DLoadingCallback> callbackForStatus(int32_t status);
DLoadingRowButtons rowButtons(int32_t status);
// Shown for a YouTube task while "AutoDownloadSpeedup" is on, in statuses 0, 1, 4, 5, 8 and 9.
bool speedUpMarkShown(bool youTube, bool speedupSetting, int32_t status);

QString sizeText(int64_t downloaded, int64_t total);
// Empty without speed or without anything left.
QString remainingTime(int64_t downloaded, int64_t total, int64_t speed);
double progressValue(int64_t downloaded, int64_t total);
QString percentText(double value);

} // namespace DLoadingItemLookFor
