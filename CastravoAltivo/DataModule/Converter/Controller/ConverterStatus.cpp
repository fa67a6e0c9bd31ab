/*
 * Sorts conversion status values into groups and turns engine states and remaining seconds into
 * row statuses and texts. The functions keep no state and can be called in any order. Statuses are
 * compared as whole values, so a combination such as 8 | 32 falls into none of the groups.
 */
#include "DataModule/Converter/Controller/ConverterStatus.h"

#include <QCoreApplication>

#include <array>

namespace ConverterStatusRules {

namespace {
QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}
} // namespace

// Not the same set as takesFinishedLook(): Finished counts here but has no look of its own, while
// Ready has the finished look without being finished.
bool isFinished(int32_t status)
{
    switch (status) {
    case ConverterStatusFailed:
    case ConverterStatusSuccessful:
    case ConverterStatusAddToLibraryFailed:
    case ConverterStatusFinished:
    case ConverterStatusCancelled:
        return true;
    default:
        return false;
    }
}

bool isRunning(int32_t status)
{
    return status == ConverterStatusWaiting || status == ConverterStatusConverting ||
           status == ConverterStatusAddingToLibrary;
}

bool isPaused(int32_t status)
{
    return status == ConverterStatusPaused;
}

bool isWaiting(int32_t status)
{
    return status == ConverterStatusWaiting;
}

bool takesRunningLook(int32_t status)
{
    switch (status) {
    case ConverterStatusWaiting:
    case ConverterStatusConverting:
    case ConverterStatusPaused:
    case ConverterStatusAddingToLibrary:
    case ConverterStatusCancelling:
    case ConverterStatusDeleting:
        return true;
    default:
        return false;
    }
}

bool takesFinishedLook(int32_t status)
{
    switch (status) {
    case ConverterStatusReady:
    case ConverterStatusFailed:
    case ConverterStatusSuccessful:
    case ConverterStatusAddToLibraryFailed:
    case ConverterStatusCancelled:
        return true;
    default:
        return false;
    }
}

bool isCanShowActionBtn(int32_t status)
{
    // True for statuses with neither look as well, such as 256, 512 and unknown values.
    return !takesRunningLook(status);
}

int32_t statusForTaskState(int32_t taskState, int32_t exportToiTunesState)
{
    // Indexed by task state minus 1: state 4 reads entry 3, Paused. The range check below must
    // stay ahead of the lookup.
    static constexpr std::array<int32_t, 7> kTable = {
        ConverterStatusPaused,     ConverterStatusConverting, ConverterStatusConverting, ConverterStatusPaused,
        ConverterStatusReady,      ConverterStatusFailed,     ConverterStatusSuccessful,
    };
    if (taskState < 1 || taskState > 7) {
        return ConverterStatusReady;
    }
    // Only a successful task, state 7, can be turned into a library failure.
    if (taskState == 7 && exportToiTunesState == 2) {
        return ConverterStatusAddToLibraryFailed;
    }
    return kTable[static_cast<size_t>(taskState - 1)];
}

QString remainedTimeText(uint64_t seconds)
{
    // 63 s is 1.05 min and prints as "1.1 min left"; 60 to 62 s would print as 1.0 and get the
    // fixed text below.
    if (seconds >= 63) {
        // The translated text is itself the format string, so a translation must keep the same
        // single placeholder.
        return QString::asprintf(localized("%0.1f min left").toUtf8().constData(), static_cast<double>(seconds) / 60.0);
    }
    if (seconds >= 60) {
        return localized("1 min left");
    }
    if (seconds >= 2) {
        return QString::asprintf(localized("%d s left").toUtf8().constData(), static_cast<int>(seconds));
    }
    return localized("1 s left");
}

QString progressStatusText(int32_t percent, uint64_t seconds)
{
    // At 100 percent, 0 seconds is taken as a real value and gives "1 s left".
    if (seconds == 0 && percent < 100) {
        return localized("Converting...");
    }
    return remainedTimeText(seconds);
}

} // namespace ConverterStatusRules
