/*
 * Holds the state behind the encoder settings window: a working copy of the encode record, the
 * pull-down menus, the custom box texts and the flags for which groups show. A menu pick is
 * written to the record, the custom boxes are saved into it, and the menus are then refilled from
 * the format and reselected from the record. That save has to precede the refresh, which rebuilds
 * what is shown from the record alone. The window learns of changes through the `changed`,
 * `widthChanged` and `focusField` callbacks, and `applyForClose` does the final save.
 */
#include "BasicModule/FormatSelector/EncodeSetting/EncSettingWindowLogic.h"

#include "BasicModule/FormatSelector/EncodeSetting/CFFloatFormatter.h"
#include "BasicModule/FormatSelector/EncodeSetting/CFFormatterText.h"
#include "BasicModule/FormatSelector/EncodeSetting/CFIntegerFormatter.h"
#include "BasicModule/FormatSelector/FormatItem+FormatSelector.h"

#include "Basterra/BasterraHelpers.h"
#include "Basterra/IM_Logger.h"
#include "Velmora/EncodeParamAutomatic.h"
#include "Velmora/FormatCategory.h"
#include "Velmora/FormatCodecInfo.h"
#include "Velmora/FormatItem.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <limits>

namespace {

// Menu entries are matched by their translated titles, so a title has to come from the same source
// text where a menu is filled and where a pick is compared.
QString tr(const char* text)
{
    return QCoreApplication::translate("EncSettingWindow", text);
}

// The pull-downs with a custom box: their box, automatic bit and change code.
struct ValueList {
    QString key;
    EncSettingWindowLogic::CustomBox box;
    uint32_t automaticBit;
    // Given to the format's `setChangeItemType` once a pick is in the record. The menus without a
    // custom box use 0 (video encoder), 4 (audio encoder), 5 (channels) and 6 (sample rate).
    int changeCode;
};

// Returns null for the menus that have no custom box, which is how the pick handler tells the two
// kinds apart. The pointer refers to a static table and stays valid.
const ValueList* valueListFor(const QString& key)
{
    static const ValueList lists[] = {
        {kEncListResolution, EncSettingWindowLogic::ResolutionBox, kEncAutoSize, 1},
        {kEncListFrameRate, EncSettingWindowLogic::FrameRateBox, kEncAutoFrameRate, 2},
        {kEncListVideoBitrate, EncSettingWindowLogic::VideoBitrateBox, kEncAutoVbr, 3},
        {kEncListAudioBitrate, EncSettingWindowLogic::AudioBitrateBox, kEncAutoAbr, 7},
    };
    for (const ValueList& list : lists) {
        if (list.key == key) {
            return &list;
        }
    }
    return nullptr;
}

// kbit/s to the record's bit/s, computed in 64 bits and kept within the record's 32-bit field.
int32_t bitsPerSecond(int64_t kbps)
{
    // 3000000 kbit/s would be 3000000000, beyond the 32-bit field, and is stored as 2147483647; a
    // negative rate becomes 0.
    return int32_t(std::clamp<int64_t>(kbps * 1000, 0, std::numeric_limits<int32_t>::max()));
}

QString fpsText(double fps)
{
    // `%g` drops trailing zeros, so 25.0 gives "25" and 29.97 stays "29.97". The text is looked up
    // in the format's frame rate list, so its form has to agree with the entries there.
    return QString::asprintf("%g", fps);
}

QStringList names(const QList<QPair<uint32_t, QString>>& encoders)
{
    QStringList out;
    for (const auto& encoder : encoders) {
        out.append(encoder.second);
    }
    return out;
}

QString nameFor(const QList<QPair<uint32_t, QString>>& encoders, uint32_t fourCC)
{
    for (const auto& encoder : encoders) {
        if (encoder.first == fourCC) {
            return encoder.second;
        }
    }
    // An encoder that is not listed gives an empty name, which `selectTitle` turns into no
    // selection.
    return {};
}

} // namespace

EncSettingWindowLogic::EncSettingWindowLogic()
{
    m_dicAudioChannels.insert(tr("Mono"), QStringLiteral("1"));
    m_dicAudioChannels.insert(tr("Stereo"), QStringLiteral("2"));
    m_dicAudioChannels.insert(tr("5.1 Surround"), QStringLiteral("6"));
    // Profile and level have fixed entries and are filled once here, because `initPopUpButtons`
    // does not touch them. Both start on their first entry, "Auto".
    for (const QString& key : {kEncListProfile, kEncListLevel}) {
        PullDown& pullDown = m_pullDowns[key];
        for (const auto& [title, tag] : key == kEncListProfile ? profileEntries() : levelEntries()) {
            pullDown.entries.append({title, key, false, tag});
        }
        pullDown.selected = pullDown.entries.first().title;
    }
}

// The tag beside each title is the number that ends up in the record's `h264.profile`. "Auto" is
// 0, the same value `selectedTag` returns when nothing matches.
QList<QPair<QString, int64_t>> EncSettingWindowLogic::profileEntries()
{
    return {
        {tr("Auto"), 0}, {QStringLiteral("Baseline"), 66}, {QStringLiteral("Main"), 77}, {QStringLiteral("High"), 100}};
}

// Level tags are ten times the level shown: "4.1" is stored as 41 and "3" as 30.
QList<QPair<QString, int64_t>> EncSettingWindowLogic::levelEntries()
{
    return {{tr("Auto"), 0},           {QStringLiteral("3"), 30},   {QStringLiteral("3.1"), 31},
            {QStringLiteral("4"), 40}, {QStringLiteral("4.1"), 41}, {QStringLiteral("4.2"), 42},
            {QStringLiteral("5"), 50}, {QStringLiteral("5.1"), 51}};
}

// Gives the ranges for the custom boxes; a null format, or one of no special kind, keeps the
// defaults of `Limits`.
EncSettingWindowLogic::Limits EncSettingWindowLogic::limitsFor(const FormatItem* format)
{
    Limits limits;
    if (!format) {
        return limits;
    }
    const bool open4K = FormatItemFormatSelector::isOpen4K(*format);
    if (format->isQuickTimeFormat() || format->isVR() || open4K) {
        limits.maxWidth = 4096;
    }
    // The order matters for a format of several kinds: 4K comes first, so a VR format that is also
    // 4K gets 4096 by 3072, while VR without 4K gets 4096 by 4096.
    if (open4K) {
        limits.maxHeight = 3072;
    } else if (format->isVR()) {
        limits.maxHeight = 4096;
    } else if (format->isQuickTimeFormat()) {
        limits.maxHeight = 3072;
    }
    return limits;
}

QString EncSettingWindowLogic::smartFitText()
{
    return tr("Smart Fit");
}

QString EncSettingWindowLogic::customText()
{
    return tr("Custom");
}

int EncSettingWindowLogic::wndHeightFromContentHeight(int contentHeight, const std::function<int()>& measure)
{
    // Measured on the first call and kept for the rest of the run, so later `measure` arguments
    // are not called. With a bar of 28, a content height of 500 gives 528. A first call without
    // `measure` fixes the bar at 0.
    static int titleBarHeight = -1;
    if (titleBarHeight < 0) {
        titleBarHeight = measure ? std::max(0, measure()) : 0;
    }
    return contentHeight + titleBarHeight;
}

const EncSettingWindowLogic::PullDown& EncSettingWindowLogic::pullDown(const QString& key) const
{
    // An unknown key yields this shared empty menu; indexing the map instead would insert an
    // entry, which a const method cannot do.
    static const PullDown empty;
    const auto it = m_pullDowns.constFind(key);
    return it == m_pullDowns.constEnd() ? empty : it.value();
}

int64_t EncSettingWindowLogic::selectedTag(const QString& key) const
{
    const PullDown& list = pullDown(key);
    for (const MenuEntry& entry : list.entries) {
        // Separators have an empty title and would otherwise match a menu that has no selection.
        if (!entry.separator && entry.title == list.selected) {
            return entry.tag;
        }
    }
    return 0;
}

void EncSettingWindowLogic::notify()
{
    if (changed) {
        changed();
    }
}

// Loads a format and its record and decides which groups show. A null format is ignored and leaves
// the earlier state in place. Custom formats get "Save" and no quality group; the others get
// "Create", with the quality group only if they have video.
void EncSettingWindowLogic::setFormatItem(const std::shared_ptr<FormatItem>& format,
                                          const tagEncodeParamEx& encodeParam)
{
    if (!format) {
        return;
    }
    m_format = format;
    m_param = encodeParam;
    m_contentHeight = kContentHeightWithVideo;
    if (!hasVideo()) {
        m_contentHeight = kContentHeightAudioOnly;
        m_videoGroupShown = false;
        m_audioGroupTitle = tr("Audio");
        m_audioCheckShown = false;
    } else {
        m_videoGroupShown = true;
        m_audioGroupTitle.clear();
        m_audioCheckShown = true;
    }
    m_audioEnabled = m_param.AudioDisable == 0;
    bool pressCustom = false;
    if (format->isCustomFormat()) {
        m_storeButtonTitle = tr("Save");
        m_qualityGroupShown = false;
    } else {
        m_storeButtonTitle = tr("Create");
        m_qualityGroupShown = hasVideo();
        if (hasVideo()) {
            m_contentHeight = kContentHeightWithQuality;
            pressCustom = true;
        }
    }
    setTitleForFormatItem();
    // The menus must be filled before the quality button is pressed, since `clickBtnQuality` only
    // picks a bitrate that it finds in the video bitrate menu.
    setWindowSettingForFormatItem(false, true);
    if (pressCustom) {
        clickBtnQuality(1);
    }
    // The quality pick can change the record, so everything is shown afresh from it, with custom
    // boxes and their texts reset.
    setWindowSettingForFormatItem(false, true);
}

// A custom format keeps its title. Otherwise the name takes the category's title and the number
// after the highest in use: with "X-custom0" and "X-custom3" present the next is "X-custom4", so
// gaps are not refilled. Without any such format the number is 0.
void EncSettingWindowLogic::setTitleForFormatItem()
{
    if (!m_format || !m_format->category()) {
        return;
    }
    if (m_format->isCustomFormat()) {
        m_title = m_format->title();
        return;
    }
    const FormatCategory* category = m_format->category();
    const QString prefix = category->title() + QStringLiteral("-custom");
    int next = 0;
    for (const auto& item : category->formatItems()) {
        if (item->isCustomFormat() && item->title().startsWith(prefix)) {
            const int used = CFFormatterText::intValue(item->title().mid(prefix.size()));
            if (used >= next) {
                next = used + 1;
            }
        }
    }
    m_title = QStringLiteral("%1-custom%2").arg(category->title()).arg(next);
}

// Brings menus, boxes and selections in line with the record. `takeDefaults` first overwrites the
// record with the format's defaults; `resetCustom` first closes the custom boxes and empties their
// texts.
void EncSettingWindowLogic::setWindowSettingForFormatItem(bool takeDefaults, bool resetCustom)
{
    if (!m_format) {
        return;
    }
    // The reset has to come before `configDefaultSetting`, which may reopen a box and fill it for
    // a value that is not in its list.
    if (resetCustom) {
        m_hasCustomInput = false;
        for (CustomBox box : {ResolutionBox, FrameRateBox, VideoBitrateBox, AudioBitrateBox}) {
            hiddenCustomInputBox(box);
        }
        m_fields.fill(QString());
    }
    if (takeDefaults) {
        m_format->getDefaultSettings(&m_param);
    }
    // Fetched after the defaults are loaded, because the lists are requested for the record as it
    // now stands.
    const FormatSettingsLists lists = m_format->getSettingsListsWithEncoderParam(&m_param);
    // Kept so that a later pick, which arrives as a title, can be turned back into its encoder
    // code.
    m_videoEncodeDic = lists.videoEncoders;
    m_audioEncodeDic = lists.audioEncoders;
    // Entries first, selections second: `selectTitle` can only select a title that is already in
    // the menu.
    initPopUpButtons(lists);
    configDefaultSetting(lists);
    notify();
}

void EncSettingWindowLogic::initPopUpButtons(const FormatSettingsLists& lists)
{
    setPopUpButtonParam(kEncListVideoEncoders, names(lists.videoEncoders), false, QString());
    setPopUpButtonParam(kEncListResolution, lists.resolution, lists.customResolution, QString());
    setPopUpButtonParam(kEncListFrameRate, lists.frameRate, lists.customFrameRate, QStringLiteral(" fps"));
    setPopUpButtonParam(kEncListVideoBitrate, lists.videoBitrate, lists.customVideoBitrate, QStringLiteral(" kbps"));
    setPopUpButtonParam(kEncListAudioEncoders, names(lists.audioEncoders), false, QString());
    // Channel counts become words, and counts other than 1, 2 and 6 are dropped. The Smart Fit
    // marker passes through unchanged because `setPopUpButtonParam` translates it.
    QStringList channels;
    for (const QString& entry : lists.channel) {
        if (entry == QLatin1String("1")) {
            channels.append(tr("Mono"));
        } else if (entry == QLatin1String("2")) {
            channels.append(tr("Stereo"));
        } else if (entry == QLatin1String("6")) {
            channels.append(tr("5.1 Surround"));
        } else if (entry == kFormatSmartFit) {
            channels.append(entry);
        }
    }
    setPopUpButtonParam(kEncListChannel, channels, false, QString());
    setPopUpButtonParam(kEncListSampleRate, lists.sampleRate, false, QStringLiteral(" Hz"));
    setPopUpButtonParam(kEncListAudioBitrate, lists.audioBitrate, lists.customAudioBitrate, QStringLiteral(" kbps"));
}

void EncSettingWindowLogic::setPopUpButtonParam(const QString& key, const QStringList& entries, bool offerCustom,
                                                const QString& suffix)
{
    // An empty list leaves the pull-down as it was.
    if (entries.isEmpty()) {
        return;
    }
    PullDown& list = m_pullDowns[key];
    list.entries.clear();
    // Refilling loses the selection, so the caller has to select again afterwards.
    list.selected.clear();
    bool afterSmartFit = false;
    for (const QString& entry : entries) {
        if (entry == kFormatSmartFit || entry == smartFitText()) {
            list.entries.append({smartFitText(), key});
            afterSmartFit = true;
            continue;
        }
        // A separator is added only when something follows Smart Fit. Smart Fit, 1000 and 2000
        // with " kbps" and a custom choice become: Smart Fit, separator, "1000 kbps", "2000 kbps",
        // separator, Custom.
        if (afterSmartFit) {
            list.entries.append({QString(), key, true});
        }
        list.entries.append({suffix.isEmpty() ? entry : entry + suffix, key});
        afterSmartFit = false;
    }
    if (offerCustom) {
        list.entries.append({QString(), key, true});
        list.entries.append({customText(), key});
    }
}

// A title that is empty or not in the menu leaves nothing selected, unlike `selectTag`, which
// keeps the previous selection when it finds no match.
void EncSettingWindowLogic::selectTitle(const QString& key, const QString& title)
{
    PullDown& list = m_pullDowns[key];
    list.selected.clear();
    for (const MenuEntry& entry : list.entries) {
        if (!entry.separator && !title.isEmpty() && entry.title == title) {
            list.selected = title;
            return;
        }
    }
}

void EncSettingWindowLogic::selectTag(const QString& key, int64_t tag)
{
    PullDown& list = m_pullDowns[key];
    for (const MenuEntry& entry : list.entries) {
        if (entry.tag == tag) {
            list.selected = entry.title;
            return;
        }
    }
}

// The selections are read from the record at each refresh, so a profile or level the user picked
// survives only because `saveCustomValueToEncParam` stored it beforehand.
void EncSettingWindowLogic::showEncAdvanced(bool show)
{
    m_profileLevelShown = show;
    if (show) {
        selectTag(kEncListProfile, m_param.video.h264.profile);
        selectTag(kEncListLevel, m_param.video.h264.level);
    }
}

// The automatic bit wins over any stored number. Otherwise `value` is sought in the format's raw
// list while `selected` is the menu title with its unit, such as "3000" and "3000 kbps". A value
// outside the list opens the custom box; one typed by hand that is in the list closes the box and
// selects that entry.
void EncSettingWindowLogic::showValue(CustomBox box, const QString& key, uint32_t automaticBit, const QStringList& list,
                                      const QString& value, const QString& selected)
{
    if (IsAutomaticOfEncParam(&m_param, automaticBit)) {
        hiddenCustomInputBox(box);
        selectTitle(key, smartFitText());
    } else if (!list.contains(value)) {
        showCustomInputBox(box, value);
        selectTitle(key, customText());
    } else {
        hiddenCustomInputBox(box);
        selectTitle(key, selected);
    }
}

void EncSettingWindowLogic::configDefaultSetting(const FormatSettingsLists& lists)
{
    if (hasVideo()) {
        selectTitle(kEncListVideoEncoders, nameFor(m_videoEncodeDic, m_param.video.fourCC));
        // Both the format and the chosen encoder must support profile and level, the same test
        // that guards storing them.
        showEncAdvanced(m_format->hasH264ProfileLevel() && hasH264ProfileLevel(m_param.video.fourCC));
        const QString size = QStringLiteral("%1*%2").arg(m_param.video.width).arg(m_param.video.height);
        showValue(ResolutionBox, kEncListResolution, kEncAutoSize, lists.resolution, size, size);
        const QString fps = fpsText(m_param.video.frameRate);
        showValue(FrameRateBox, kEncListFrameRate, kEncAutoFrameRate, lists.frameRate, fps,
                  fps + QStringLiteral(" fps"));
        // Whole kbit/s only: 1500500 bit/s is shown as "1500".
        const QString vbr = QString::number(m_param.video.bitRate / 1000);
        showValue(VideoBitrateBox, kEncListVideoBitrate, kEncAutoVbr, lists.videoBitrate, vbr,
                  vbr + QStringLiteral(" kbps"));
    }

    selectTitle(kEncListAudioEncoders, nameFor(m_audioEncodeDic, m_param.audio.fourCC));
    PullDown& audioEncoders = m_pullDowns[kEncListAudioEncoders];
    // Keeps the menu from showing blank when the record's encoder is not listed; only the shown
    // title changes, not the record.
    if (audioEncoders.selected.isEmpty() && !audioEncoders.entries.isEmpty()) {
        audioEncoders.selected = audioEncoders.entries.first().title;
    }
    // A single entry leaves no choice, so the record follows it: with only "2" offered, a record
    // holding 6 channels is set to 2 before the title is chosen.
    if (lists.channel.size() == 1 && lists.channel.first().toInt() != m_param.audio.channels) {
        m_param.audio.channels = lists.channel.first().toInt();
    }
    if (IsAutomaticOfEncParam(&m_param, kEncAutoChannels)) {
        selectTitle(kEncListChannel, smartFitText());
    } else if (m_param.audio.channels == 6) {
        selectTitle(kEncListChannel, tr("5.1 Surround"));
    } else if (m_param.audio.channels == 2) {
        selectTitle(kEncListChannel, tr("Stereo"));
    } else if (m_param.audio.channels == 1) {
        selectTitle(kEncListChannel, tr("Mono"));
    } else {
        m_pullDowns[kEncListChannel].selected.clear();
        IM_Logger::share().logInfo("error: audio channel is not in {1,2,6}");
    }
    if (IsAutomaticOfEncParam(&m_param, kEncAutoSampleRate)) {
        selectTitle(kEncListSampleRate, smartFitText());
    } else {
        selectTitle(kEncListSampleRate, QStringLiteral("%1 Hz").arg(m_param.audio.sampleRate));
    }
    const QString abr = QString::number(m_param.audio.bitRate / 1000);
    showValue(AudioBitrateBox, kEncListAudioBitrate, kEncAutoAbr, lists.audioBitrate, abr,
              abr + QStringLiteral(" kbps"));
    m_audioEnabled = m_param.AudioDisable == 0;
}

// Handles a pick in any menu, identified by its translated title. A pick that changes a stored
// value runs the full cycle of store, change code, save and refresh; Smart Fit, Custom and
// unrecognised titles stop early with a plain notification.
void EncSettingWindowLogic::changedPopUpButtonSeletedItem(const QString& key, const QString& title)
{
    selectTitle(key, title);
    if (!m_format) {
        notify();
        return;
    }
    const bool smartFit = title == smartFitText();
    if (key == kEncListVideoEncoders || key == kEncListAudioEncoders) {
        const bool video = key == kEncListVideoEncoders;
        const auto& encoders = video ? m_videoEncodeDic : m_audioEncodeDic;
        std::optional<uint32_t> picked;
        for (const auto& encoder : encoders) {
            if (encoder.second == title) {
                picked = encoder.first;
                break;
            }
        }
        uint32_t& current = video ? m_param.video.fourCC : m_param.audio.fourCC;
        // Picking the current encoder again needs no refill, and an unknown title must not alter
        // the record.
        if (!picked || *picked == current) {
            notify();
            return;
        }
        current = *picked;
        m_format->setChangeItemType(video ? 0 : 4);
        // Saves typed numbers, the audio switch and the profile and level into the record before
        // the refresh reads it; in the reverse order those edits would be lost.
        saveCustomValueToEncParam();
        setWindowSettingForFormatItem(false, false);
        return;
    }
    if (const ValueList* list = valueListFor(key)) {
        // Set for Smart Fit and cleared for every other pick, Custom included. It has to change
        // before the refresh, since `showValue` tests this bit first.
        SetAutomaticOfEncParam(&m_param, list->automaticBit, smartFit);
        if (title == customText()) {
            // Only opens the box. A refresh here would still find the old value in the record and,
            // if that is in the list, close the box again.
            showCustomInputBox(list->box, std::nullopt);
            notify();
            return;
        }
        hiddenCustomInputBox(list->box);
        // Smart Fit sets only the bit; the number already in the record stays as it was.
        if (smartFit) {
            notify();
            return;
        }
        switch (list->box) {
        case ResolutionBox: {
            const QStringList parts = title.split(QLatin1Char('*'));
            if (parts.size() != 2) {
                notify();
                return;
            }
            m_param.video.width = parts.at(0).toInt();
            m_param.video.height = parts.at(1).toInt();
            break;
        }
        case FrameRateBox:
            m_param.video.frameRate = CFFormatterText::floatValue(title);
            break;
        case VideoBitrateBox:
            // The title still carries its unit: "3000 kbps" stands for 3000000 in the record.
            m_param.video.bitRate = bitsPerSecond(CFFormatterText::intValue(title));
            break;
        case AudioBitrateBox:
            m_param.audio.bitRate = bitsPerSecond(CFFormatterText::intValue(title));
            break;
        }
        m_format->setChangeItemType(list->changeCode);
        saveCustomValueToEncParam();
        setWindowSettingForFormatItem(false, false);
        return;
    }
    if (key == kEncListSampleRate || key == kEncListChannel) {
        const bool sampleRate = key == kEncListSampleRate;
        SetAutomaticOfEncParam(&m_param, sampleRate ? kEncAutoSampleRate : kEncAutoChannels, smartFit);
        if (smartFit) {
            notify();
            return;
        }
        if (sampleRate) {
            m_param.audio.sampleRate = CFFormatterText::intValue(title);
        } else {
            const auto count = m_dicAudioChannels.constFind(title);
            if (count == m_dicAudioChannels.constEnd()) {
                notify();
                return;
            }
            m_param.audio.channels = count.value().toInt();
        }
        m_format->setChangeItemType(sampleRate ? 6 : 5);
        saveCustomValueToEncParam();
        setWindowSettingForFormatItem(false, false);
        return;
    }
    // Profile and level are read when the boxes are applied.
    notify();
}

// The frame rate box is left out because it does not affect the window's width.
bool EncSettingWindowLogic::anyWideBoxShown() const
{
    return m_boxShown[ResolutionBox] || m_boxShown[VideoBitrateBox] || m_boxShown[AudioBitrateBox];
}

void EncSettingWindowLogic::setWidth(int width, bool animated)
{
    if (width == m_width) {
        return;
    }
    // Stored before the callback runs, so a layout that asks for the width gets the new one.
    m_width = width;
    if (widthChanged) {
        widthChanged(animated);
    }
}

// Opens a box, widening the window for the first wide one, and moves the focus to its first field.
// Without a value the field texts are left alone, which is the case when the user picks Custom.
void EncSettingWindowLogic::showCustomInputBox(CustomBox box, const std::optional<QString>& value)
{
    if (box != FrameRateBox && !anyWideBoxShown()) {
        setWidth(kWideWidth, true);
    }
    m_boxShown[box] = true;
    const Field first = box == ResolutionBox     ? WidthField
                        : box == FrameRateBox    ? FrameRateField
                        : box == VideoBitrateBox ? VideoBitrateField
                                                 : AudioBitrateField;
    if (focusField) {
        focusField(first);
    }
    if (!value) {
        return;
    }
    // "1920*800" is split into 1920 for the width and 800 for the height; text without exactly two
    // parts leaves both fields unchanged.
    if (box == ResolutionBox) {
        const QStringList parts = value->split(QLatin1Char('*'));
        if (parts.size() == 2) {
            m_fields[WidthField] = QString::number(CFFormatterText::intValue(parts.at(0)));
            m_fields[HeightField] = QString::number(CFFormatterText::intValue(parts.at(1)));
        }
    } else {
        m_fields[first] = fpsText(CFFormatterText::floatValue(*value));
    }
}

void EncSettingWindowLogic::hiddenCustomInputBox(CustomBox box)
{
    m_boxShown[box] = false;
    // The window narrows only once the last wide box is closed; hiding one of two keeps it wide.
    if (!anyWideBoxShown()) {
        setWidth(kNarrowWidth, true);
    }
}

// Keeps the text as typed, unchecked and without notifying. Ranges are applied later, in
// `saveCustomValueToEncParam`.
void EncSettingWindowLogic::setFieldText(Field field, const QString& text)
{
    m_fields[field] = text;
}

// Turns a quality button into a video bitrate pick. With 1000, 2000 and 4000 listed, tag 0 picks
// "4000 kbps", the last, and tag 2 "1000 kbps", the first; tag 1 uses the format's own bitrate. If
// the choice is not in the menu, only the marked button changes.
void EncSettingWindowLogic::clickBtnQuality(int tag)
{
    m_quality = tag;
    if (!m_format) {
        notify();
        return;
    }
    const FormatSettingsLists lists = m_format->getSettingsListsWithEncoderParam(&m_param);
    QStringList numbers;
    const QLocale locale;
    for (const QString& entry : lists.videoBitrate) {
        bool ok = false;
        locale.toDouble(entry, &ok);
        // Leaves out entries that are not numbers, so the first and last taken below are real
        // bitrates.
        if (ok) {
            numbers.append(entry);
        }
    }
    QString choice = smartFitText();
    if (tag == 0 && !numbers.isEmpty()) {
        choice = numbers.last() + QStringLiteral(" kbps");
    } else if (tag == 2 && !numbers.isEmpty()) {
        choice = numbers.first() + QStringLiteral(" kbps");
    } else if (tag == 1) {
        choice = QStringLiteral("%1 kbps").arg(m_format->videoBitrate());
    }
    if (hasVideo()) {
        for (const MenuEntry& entry : pullDown(kEncListVideoBitrate).entries) {
            if (!entry.separator && entry.title == choice) {
                // The pick can refill the very list being looped over, so the loop must end here,
                // and the local `choice` is passed rather than the entry's title.
                changedPopUpButtonSeletedItem(kEncListVideoBitrate, choice);
                return;
            }
        }
    }
    notify();
}

void EncSettingWindowLogic::clickBtnDefault()
{
    if (!m_format) {
        return;
    }
    setWindowSettingForFormatItem(true, true);
    // The refresh may have put default values into custom boxes. Their texts are emptied again,
    // which takes a second notification to show.
    m_fields.fill(QString());
    notify();
}

// Changes only the flag; the record's `AudioDisable` follows at the next save.
void EncSettingWindowLogic::clickEnableAudioBtn(bool on)
{
    m_audioEnabled = on;
    notify();
}

// Moves the custom boxes, the audio switch and the profile and level into the record. A box counts
// only while its menu is on Custom, so text left in a closed box is ignored.
void EncSettingWindowLogic::saveCustomValueToEncParam()
{
    // Each box passes through the formatter that guards it, as ending its edit would: a value
    // above the box's maximum becomes the maximum, one below its minimum (or no number) leaves the
    // record's value. The box then shows what the record holds.
    const Limits limits = limitsFor(m_format.get());
    const QString custom = customText();
    const auto integer = [this](Field field, int32_t minimum, int32_t maximum) -> std::optional<int32_t> {
        if (CFFormatterText::intValue(m_fields[field]) < minimum) {
            return std::nullopt;
        }
        CFIntegerFormatter formatter;
        formatter.setMinMumValue(minimum);
        formatter.setMaxMumValue(maximum);
        const auto value = formatter.valueForString(m_fields[field]);
        if (value) {
            // With a maximum width of 4096, a typed "5000" leaves 4096 in both the record and the
            // box.
            m_fields[field] = QString::number(*value);
        }
        return value;
    };
    if (pullDown(kEncListResolution).selected == custom) {
        if (const auto width = integer(WidthField, limits.minWidth, limits.maxWidth)) {
            m_param.video.width = *width;
        }
        if (const auto height = integer(HeightField, limits.minHeight, limits.maxHeight)) {
            m_param.video.height = *height;
        }
    }
    if (pullDown(kEncListFrameRate).selected == custom &&
        CFFormatterText::floatValue(m_fields[FrameRateField]) >= limits.minFrameRate) {
        CFFloatFormatter formatter;
        formatter.setMinMumFloatValue(limits.minFrameRate);
        formatter.setMaxMumFloatValue(limits.maxFrameRate);
        if (const auto fps = formatter.valueForString(m_fields[FrameRateField])) {
            m_param.video.frameRate = double(*fps);
            m_fields[FrameRateField] = fpsText(double(*fps));
        }
    }
    if (pullDown(kEncListVideoBitrate).selected == custom) {
        if (const auto kbps = integer(VideoBitrateField, limits.minBitrate, limits.maxBitrate)) {
            m_param.video.bitRate = bitsPerSecond(*kbps);
        }
    }
    if (pullDown(kEncListAudioBitrate).selected == custom) {
        if (const auto kbps = integer(AudioBitrateField, limits.minBitrate, limits.maxBitrate)) {
            m_param.audio.bitRate = bitsPerSecond(*kbps);
        }
    }
    m_param.AudioDisable = m_audioEnabled ? 0 : -1;
    // Tested again here so that menus which are not shown do not overwrite the record's profile
    // and level.
    if (m_format && hasVideo() && m_format->hasH264ProfileLevel() && hasH264ProfileLevel(m_param.video.fourCC)) {
        m_param.video.h264.profile = int32_t(selectedTag(kEncListProfile));
        m_param.video.h264.level = int32_t(selectedTag(kEncListLevel));
    }
}

// Rounds odd sizes up to even ones: 853 by 480 becomes 854 by 480, and even sizes stay as they
// are.
void EncSettingWindowLogic::adjustResolution()
{
    m_param.video.width += m_param.video.width % 2;
    m_param.video.height += m_param.video.height % 2;
}

// The save comes first so that a size typed in the boxes is rounded too. The box texts keep the
// typed number and no notification is sent.
void EncSettingWindowLogic::applyForClose()
{
    saveCustomValueToEncParam();
    adjustResolution();
}
