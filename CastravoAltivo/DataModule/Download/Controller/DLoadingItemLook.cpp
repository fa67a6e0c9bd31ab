/*
 * Turns a task message and the facts known at that moment into a description of what the row has
 * to change, without touching a widget. look() picks the title, status line, button state, bar and
 * percent text for each message, using the size, time and percent helpers. A row that is shown
 * anew can first map its status to a message with callbackForStatus and pass that to look(). The
 * functions keep nothing between calls, so parts that a message leaves empty rely on what earlier
 * messages have set in the row.
 */
#include "DataModule/Download/Controller/DLoadingItemLook.h"

#include "DataModule/Download/Model/StringHumanReadable.h"

#include <QCoreApplication>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

QString arg(QString format, const QString& value)
{
    // Fills only the first "%@", so nested calls fill a format from left to right.
    return format.replace(format.indexOf(QLatin1String("%@")), 2, value);
}

DLoadingStatusLine plain(const QString& text)
{
    DLoadingStatusLine line;
    line.text = text;
    return line;
}

DLoadingStatusLine hidden()
{
    DLoadingStatusLine line;
    line.shown = false;
    return line;
}

DLoadingBar bar(bool shown, bool indeterminate = false, bool animated = false, std::optional<double> value = {})
{
    return DLoadingBar{shown, indeterminate, animated, value};
}

DLoadingPercent percent(bool shown, std::optional<QString> text = {})
{
    return DLoadingPercent{shown, std::move(text)};
}

DLoadingStatusLine recordFailure(bool clickable)
{
    DLoadingStatusLine line;
    line.text = QStringLiteral("Failed to download. Click to record it.");
    line.orange = true;
    line.clickable = clickable;
    line.click = DLoadingStatusClick::PostRecord;
    return line;
}

// The bar and text of a known size, or only the hidden text while the size is unknown.
void sizedProgress(DLoadingItemLook& look, const DLoadingTaskFacts& facts)
{
    // With an unknown size look.bar stays empty, so the row keeps the bar it has; only the percent
    // text is hidden.
    if (facts.mediaSize < 1) {
        look.percent = percent(false);
        return;
    }
    const double value = DLoadingItemLookFor::progressValue(facts.downloadedSize, facts.mediaSize);
    look.bar = bar(true, false, false, value);
    look.percent = percent(true, DLoadingItemLookFor::percentText(value));
}

} // namespace

namespace DLoadingItemLookFor {

QString sizeText(int64_t downloaded, int64_t total)
{
    // The inner call takes the first placeholder for the downloaded size, the outer one the next
    // for the total, so a translation has to keep that order.
    return arg(arg(localized("%@ of %@"), HumanReadable::stringWithFilesize(downloaded)),
               HumanReadable::stringWithFilesize(total));
}

QString remainingTime(int64_t downloaded, int64_t total, int64_t speed)
{
    // Besides leaving out a meaningless time, this keeps the division below from dividing by zero.
    // An unknown total of 0 also ends here.
    if (speed < 1 || total <= downloaded) {
        return {};
    }
    // The division is between integers and drops the fraction: 1000 bytes left at 300 per second
    // count as 3 seconds, and less than a second's worth counts as 0.
    return HumanReadable::stringWithSecondsRemaining(double((total - downloaded) / speed));
}

double progressValue(int64_t downloaded, int64_t total)
{
    // The result is on a scale of 0 to 100: 50 of 200 bytes give 25.0. It is not clamped, so a
    // downloaded size above the total gives more than 100.
    return total == 0 ? 0.0 : double(downloaded) * 100.0 / double(total);
}

QString percentText(double value)
{
    // The value is already a percentage, so 25.0 becomes "25.00%".
    return QString::asprintf("%.2f%%", value * 100.0 / 100.0);
}

DLoadingRowButtons rowButtons(int32_t status)
{
    DLoadingRowButtons b;
    switch (status) {
    case 0:
    case 1:
        b.pause = b.stop = true;
        break;
    case 2:
    case 6:
        b.resume = true;
        break;
    case 3:
    case 7:
        b.retry = true;
        break;
    case 4:
    case 5:
        b.pause = true;
        break;
    case 8:
    case 9:
        // All flags stay false, which offers no button at all; that differs from the default case,
        // where the row keeps the buttons it has.
        break;
    default:
        b.unchanged = true;
        break;
    }
    return b;
}

bool speedUpMarkShown(bool youTube, bool speedupSetting, int32_t status)
{
    if (!youTube || !speedupSetting) {
        return false;
    }
    switch (status) {
    case 0:
    case 1:
    case 4:
    case 5:
    case 8:
    case 9:
        return true;
    default:
        return false;
    }
}

std::optional<DLoadingCallback> callbackForStatus(int32_t status)
{
    switch (status) {
    case 0:
    // Statuses 0 and 4 share one message; look() tells them apart again by facts.status.
    case 4:
        return DLoadingCallback::Reset;
    case 1:
        return DLoadingCallback::SniffingStarted;
    case 2:
        return DLoadingCallback::SniffingCanceled;
    case 3:
        return DLoadingCallback::SniffingFailed;
    case 5:
        return DLoadingCallback::Downloading;
    case 6:
        return DLoadingCallback::Paused;
    case 7:
        return DLoadingCallback::DownloadFailed;
    case 8:
    case 9:
        return DLoadingCallback::Completed;
    default:
        return std::nullopt;
    }
}

DLoadingItemLook look(DLoadingCallback callback, const DLoadingTaskFacts& facts)
{
    DLoadingItemLook look;
    // Until a media title is known, the page address stands in for it.
    look.title = facts.mediaTitle.isEmpty() ? facts.pageUrl : facts.mediaTitle;
    const QString size = sizeText(facts.downloadedSize, facts.mediaSize);
    switch (callback) {
    case DLoadingCallback::Reset:
        look.hideSubtitleBox = true;
        // For a status other than 0 and 4, Reset changes only the title and the subtitle box and
        // leaves the other parts as they are.
        if (facts.status == 0) {
            look.status = plain(QStringLiteral("Waiting for analyz..."));
            look.buttonsState = 0;
            look.bar = bar(true, false, false, 0.0);
            look.percent = percent(false);
        } else if (facts.status == 4) {
            look.status = plain(QStringLiteral("Waiting for download..."));
            look.buttonsState = 0;
            sizedProgress(look, facts);
        }
        break;
    case DLoadingCallback::SniffingStarted:
        look.status = plain(QStringLiteral("Analyzing..."));
        look.buttonsState = 1;
        look.bar = bar(true, true, true);
        look.percent = percent(false);
        break;
    case DLoadingCallback::SniffingProgress:
        // SniffingStarted leaves the bar indeterminate and moving, so it has to be made
        // determinate before a value can show.
        look.determinateFirst = true;
        look.status = plain(QStringLiteral("Analyzing..."));
        look.buttonsState = 1;
        // The number is already a percentage and serves both parts unchanged: 40 sets the bar to
        // 40 and the text to "40.00%".
        look.bar = bar(true, false, false, double(facts.number));
        look.percent = percent(true, percentText(double(facts.number)));
        break;
    case DLoadingCallback::SniffingCanceled:
        look.determinateFirst = true;
        look.status = plain(localized("Paused"));
        look.buttonsState = 2;
        look.bar = bar(false);
        look.percent = percent(false);
        break;
    case DLoadingCallback::SniffingCompleted:
        look.determinateFirst = true;
        look.status = plain(QStringLiteral("Waiting for download..."));
        look.buttonsState = 4;
        look.bar = bar(true, false, false, 0.0);
        look.percent = percent(true, percentText(0));
        break;
    case DLoadingCallback::SniffingFailed:
        // Both branches fill the status line; a login site gets one that opens the task's page, so
        // the address travels with it.
        if (facts.loginSite) {
            DLoadingStatusLine line;
            line.text = QStringLiteral("Failed to download. Play the video on your broswer and try again.");
            line.orange = true;
            line.clickable = true;
            line.click = DLoadingStatusClick::OpenPage;
            line.url = facts.pageUrl;
            look.status = line;
        } else {
            look.status = recordFailure(false);
        }
        look.setBrowserSafari = true;
        look.buttonsState = 3;
        look.bar = bar(false);
        look.percent = percent(false);
        break;
    case DLoadingCallback::DownloadStarted:
        look.status = plain(QStringLiteral("Waiting for download..."));
        look.buttonsState = 5;
        // Unlike sizedProgress, an unknown size here shows a moving bar and "0.00%" instead of
        // keeping the bar and hiding the text.
        if (facts.mediaSize < 1) {
            look.bar = bar(true, true, true);
            look.percent = percent(true, percentText(0));
        } else {
            const double value = progressValue(facts.downloadedSize, facts.mediaSize);
            look.bar = bar(true, false, false, value);
            look.percent = percent(true, percentText(value));
        }
        break;
    case DLoadingCallback::Downloading: {
        const QString speed = HumanReadable::stringWithSpeed(facts.speed);
        const QString left = remainingTime(facts.downloadedSize, facts.mediaSize, facts.speed);
        // Without a remaining time the shorter format avoids a trailing comma. The values go in
        // through a single arg() call, so a percent sign within one of them is not taken for a
        // placeholder.
        look.status = plain(left.isEmpty() ? QStringLiteral("%1 - %2").arg(size, speed)
                                           : QStringLiteral("%1 - %2, %3").arg(size, speed, left));
        look.buttonsState = 5;
        sizedProgress(look, facts);
        break;
    }
    case DLoadingCallback::WillPause:
        // Only the title and status line change here; the button state and progress follow with
        // Paused.
        look.status = plain(arg(localized("%@ - paused"), size));
        break;
    case DLoadingCallback::Paused:
        look.status = plain(arg(localized("%@ - paused"), size));
        look.buttonsState = 6;
        sizedProgress(look, facts);
        break;
    case DLoadingCallback::Canceled:
        look.status = hidden();
        break;
    case DLoadingCallback::DownloadFailed:
        look.status = recordFailure(true);
        look.buttonsState = 7;
        look.bar = bar(false);
        look.percent = percent(false);
        break;
    case DLoadingCallback::Completed:
        look.status = hidden();
        look.logLine = QStringLiteral("task did Completed:%1").arg(facts.pageUrl);
        look.buttonsState = 8;
        // The moving bar stays until Finished, which stops it and hides it.
        look.bar = bar(true, true, true);
        look.percent = percent(false);
        break;
    case DLoadingCallback::Finished:
        look.determinateFirst = true;
        look.status = hidden();
        look.logLine = QStringLiteral("task did Finished:%1").arg(facts.pageUrl);
        look.buttonsState = 9;
        // look.percent is left empty, so a text hidden by Completed stays hidden.
        look.bar = bar(false);
        break;
    }
    return look;
}

} // namespace DLoadingItemLookFor
