/*
 * Holds the currently chosen output format and its encoding settings, and keeps them in step with
 * the user defaults and the delegate. Selecting a format loads that format's defaults, saves them
 * and then notifies. Editing runs a modal settings window and either updates the current settings
 * or adds a custom format under a new title. Formats are held by id and looked up in the shared
 * catalogue on each use, and most methods fall back to doing nothing or to a neutral value when
 * the catalogue or the format is absent.
 */
#include "BasicModule/FormatSelector/EnCodecParamsManager.h"

#include "BasicModule/DataCollection/GA/GaCollectManager.h"
#include "BasicModule/FormatSelector/EnCodecParamsManagerDelegate.h"
#include "BasicModule/FormatSelector/EncSettingWindow.h"
#include "BasicModule/FormatSelector/FormatSelectorConstants.h"
#include "BasicModule/FormatSelector/FormatSelectorWarning.h"
#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Platform/UserDefaults.h"

#include "Basterra/BasterraHelpers.h"
#include "Basterra/IM_Logger.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/EncodeParamAutomatic.h"
#include "Velmora/FormatCategory.h"
#include "Velmora/FormatItem.h"

#include <QCoreApplication>

#include <cmath>
#include <exception>

namespace {

QString bundleName()
{
    return CommonFunUI::bundleForKey(kInfoPlistBundleName).toString();
}

} // namespace

EnCodecParamsManager::EnCodecParamsManager()
{
    loadUserDefineEncodeParam();
}

EnCodecParamsManager::~EnCodecParamsManager() = default;

QString EnCodecParamsManager::lastUsedFormatIDKey()
{
    return bundleName() + kLastUsedFormatIDKey;
}

// Each settings key is the bundle name, a fixed prefix and the value's name, so the stored
// settings depend on the bundle name staying the same.
QString EnCodecParamsManager::lastUsedEncKey(const QString& name)
{
    return bundleName() + kLastUsedEncPrefix + name;
}

EncFormatMgr* EnCodecParamsManager::catalogue()
{
    return EncFormatMgr::sharedManager();
}

// Looked up anew on each call rather than kept, so an id that is no longer in the catalogue gives
// null. Callers must test the result.
std::shared_ptr<FormatItem> EnCodecParamsManager::currentFormat() const
{
    EncFormatMgr* formats = catalogue();
    return formats ? formats->formatItemForID(m_currentFormatID) : nullptr;
}

// Restores the last format by its id and fills the settings from that format's defaults. The
// single values written by saveUserDefineEncodeParam are not read here.
void EnCodecParamsManager::loadUserDefineEncodeParam()
{
    const QVariant stored = UserDefaults::standard().objectForKey(lastUsedFormatIDKey());
    if (stored.isValid()) {
        m_currentFormatID = stored.toInt();
    }
    EncFormatMgr* formats = catalogue();
    if (!formats) {
        return;
    }
    auto format = formats->formatItemForID(m_currentFormatID);
    // The stored id may belong to a format that is gone, such as a deleted custom one. The
    // catalogue's default then takes its place, and its id becomes the current one.
    if (!format) {
        format = formats->defaultFormatItem();
        if (!format) {
            return;
        }
        m_currentFormatID = format->iD();
    }
    // The picture is left as it is unless an edit says otherwise.
    m_currentEncodeParam.video.editField8 = 1;
    format->getDefaultSettings(&m_currentEncodeParam);
}

void EnCodecParamsManager::saveUserDefineEncodeParam()
{
    UserDefaults& defaults = UserDefaults::standard();
    const tagEncodeParamEx& p = m_currentEncodeParam;
    defaults.setInteger(m_currentFormatID, lastUsedFormatIDKey());
    const auto put = [&defaults](const char* name, qint64 value) {
        defaults.setInteger(value, lastUsedEncKey(QLatin1String(name)));
    };
    // These names are the stored keys: changing one leaves the values saved earlier under the old
    // name.
    put("FourCC", p.containerFourCC);
    put("VideoDisable", p.VideoDisable);
    put("AudioDisable", p.AudioDisable);
    put("VideoFourCC", p.video.fourCC);
    put("VideoWidth", p.video.width);
    put("VideoHeight", p.video.height);
    // Cuts the rate to two decimals. The added 0.001 keeps a value held as 29.969999 from falling
    // to 29.96: 29.970999 * 100 floors to 2997, stored as 29.97. A rate of 23.976 is stored as
    // 23.97.
    defaults.setDouble(std::floor((p.video.frameRate + 0.001) * 100.0) / 100.0,
                       lastUsedEncKey(QStringLiteral("VideoFramerate")));
    put("VideoBitrate", p.video.bitRate);
    put("AudioFourCC", p.audio.fourCC);
    put("AudioSampleRate", p.audio.sampleRate);
    put("AudioChnanel", p.audio.channels);
    put("AudioBitrate", p.audio.bitRate);
    defaults.setBool(p.bUse2Dto3D != 0, lastUsedEncKey(QStringLiteral("bUse2Dto3D")));
    put("type2Dto3D", p.type2Dto3D);
    put("offset2Dto3D", p.offset2Dto3D);
    put("EncAutoFlag", p.EncAutoFlag);
}

// Describes an edit for the usage event. Whether a part reads "Smart" depends on the format's own
// defaults, while the numbers come from the edited settings. With category title "MP4", 1280 by
// 720, bit rates 2000 and 128 and nothing automatic, the label is "MP4_1280*720_2000-128_"
// followed by the video and audio codes.
QString EnCodecParamsManager::usageLabel(const FormatItem& format, const tagEncodeParamEx& edited)
{
    QString label = format.category() ? format.category()->title() : QString();
    tagEncodeParamEx defaults{};
    format.getDefaultSettings(&defaults);
    const auto isSmart = [&defaults](uint32_t bit) { return IsAutomaticOfEncParam(&defaults, bit); };
    const QString audioFourCC = FourCCToString(edited.audio.fourCC);
    // Without video the size is written as 0*0 and the video bit rate and code are left out; an
    // audio bit rate of 192 gives "_0*0_192_" and the audio code.
    if (edited.VideoDisable != 0) {
        if (isSmart(kEncAutoAbr)) {
            label += QStringLiteral("_0*0_Smart_%1").arg(audioFourCC);
        } else {
            label += QStringLiteral("_0*0_%1_%2").arg(edited.audio.bitRate).arg(audioFourCC);
        }
        return label;
    }
    label += isSmart(kEncAutoSize) ? QStringLiteral("_Smart")
                                   : QStringLiteral("_%1*%2").arg(edited.video.width).arg(edited.video.height);
    label += isSmart(kEncAutoVbr) ? QStringLiteral("_Smart") : QStringLiteral("_%1").arg(edited.video.bitRate);
    label += isSmart(kEncAutoAbr) ? QStringLiteral("-Smart") : QStringLiteral("-%1").arg(edited.audio.bitRate);
    label += QStringLiteral("_%1-%2").arg(FourCCToString(edited.video.fourCC), audioFourCC);
    return label;
}

// Runs one whole edit: prepares the settings, shows the window modally, stores the outcome and
// tells the delegate. A negative id returns before beginAddCustomFormat; from there on the normal
// path reaches endAddCustomFormat, even when the id is unknown or the window is cancelled.
void EnCodecParamsManager::editFormatForID(int32_t formatID, bool /*isAudio*/)
{
    if (formatID < 0) {
        return;
    }
    if (m_delegate) {
        m_delegate->beginAddCustomFormat();
    }
    EncFormatMgr* formats = catalogue();
    const auto format = formats ? formats->formatItemForID(formatID) : nullptr;
    if (m_delegate) {
        const QString audio = m_delegate->defaultAudeoFourCC();
        // An empty answer from the delegate leaves the present codec in place.
        if (!audio.isEmpty()) {
            m_currentEncodeParam.audio.fourCC = StringToFourCC(audio);
        }
        const QString video = m_delegate->defaultVideoFourCC();
        if (!video.isEmpty()) {
            m_currentEncodeParam.video.fourCC = StringToFourCC(video);
        }
    }
    // The switch takes effect before the window opens and is not undone on cancel. It reaches the
    // user defaults only when the edit is confirmed.
    if (format && format->iD() != m_currentFormatID) {
        m_currentFormatID = format->iD();
        format->getDefaultSettings(&m_currentEncodeParam);
        if (m_delegate) {
            m_delegate->changedCurrentForamt(format);
        }
    }
    if (format) {
        if (!m_encSettingWindowCtl) {
            // Kept in the member while the modal loop runs, because willDoneIfContinue finds the
            // window there and refuses when there is none.
            m_encSettingWindowCtl = EncSettingWindow::make();
        }
        if (EncSettingWindow* window = m_encSettingWindowCtl.get()) {
            window->setDelegate(this);
            window->setFormatItem(format, m_currentEncodeParam);
            // With any other result the window's settings are discarded and nothing is saved or
            // counted.
            if (window->runModal() == kEncSettingStopResult) {
                m_currentEncodeParam = window->encodeParam();
                // Custom input creates a new format under the window's title; otherwise the
                // settings are stored for the current format and only the parameter change is
                // announced.
                if (window->hasCustomInput()) {
                    saveCustomeFormat(format, window->title());
                    IM_Logger::share().logInfo("Create new format");
                } else {
                    saveUserDefineEncodeParam();
                    if (m_delegate) {
                        m_delegate->changedCurrentParam(format);
                    }
                    IM_Logger::share().logInfo("Save old format");
                }
                // Counted for both outcomes. The "0" has to be passed explicitly, since an empty
                // value would be sent as "1".
                GaCollectManager::shareNewGaCollectManager().sendCollectActionLabelLabValue(
                    QStringLiteral("Convert"), QStringLiteral("Customformat"),
                    usageLabel(*format, m_currentEncodeParam), QStringLiteral("0"));
            }
        }
    }
    // Each edit starts with a fresh window, so no input carries over from the one before.
    m_encSettingWindowCtl.reset();
    if (m_delegate) {
        m_delegate->endAddCustomFormat();
    }
}

void EnCodecParamsManager::deleteCustomFormatForID(int32_t formatID)
{
    if (EncFormatMgr* formats = catalogue()) {
        formats->deleteCustomFormatWithId(formatID);
    }
}

// Decides whether the settings window may close with its present title. The answer starts as
// false, so each early return without a new value is a refusal.
void EnCodecParamsManager::willDoneIfContinue(bool* shouldContinue)
{
    if (!shouldContinue) {
        return;
    }
    *shouldContinue = false;
    EncSettingWindow* window = m_encSettingWindowCtl.get();
    EncFormatMgr* formats = catalogue();
    if (!window || !formats) {
        return;
    }
    const QString title = window->title();
    // An empty title is refused without a message.
    if (title.isEmpty()) {
        return;
    }
    const auto named = formats->formatItemForTitle(title);
    if (!named) {
        *shouldContinue = true;
        return;
    }
    const auto edited = window->formatItem();
    // A custom format may keep its own title: editing "Mine" and leaving the name passes. Keeping
    // the title of a format that is not custom falls through to the warning, as the name is taken.
    if (edited && edited->isCustomFormat() && edited->title() == title) {
        *shouldContinue = true;
        return;
    }
    FormatSelectorWarning::show(
        QCoreApplication::translate("FormatSelector",
                                    "An item with the same name already exists, please use a different name."),
        QString(), QCoreApplication::translate("FormatSelector", "OK"), window->frame());
}

// Adds the current settings to the catalogue as a custom format and makes it the current one. If
// the catalogue returns nothing, the current id and the stored values stay as they were. Standard
// exceptions end here with a log entry and do not reach the caller.
void EnCodecParamsManager::saveCustomeFormat(const std::shared_ptr<FormatItem>& format, const QString& title)
{
    EncFormatMgr* formats = catalogue();
    if (!formats) {
        return;
    }
    try {
        EncFormatMgrError error;
        const auto custom = formats->addCustomFormatFromItem(format, title, &m_currentEncodeParam, QVariant(), &error);
        // Being a listener is optional for a delegate. The cast gives null both for a delegate
        // without that interface and for no delegate at all.
        auto* listener = dynamic_cast<EnCodecParamsManagerCustomFormatListener*>(m_delegate);
        if (!custom) {
            IM_Logger::share().logError("CustomeFormat == nil");
            if (listener) {
                listener->addCustomFormatFailed(error);
            }
            return;
        }
        // Set before saving, because saveUserDefineEncodeParam writes this id along with the
        // settings.
        m_currentFormatID = custom->iD();
        saveUserDefineEncodeParam();
        if (listener) {
            formats->setRecentlyFormatForID(custom->iD());
            listener->addCustomFormatSuccessed(custom->iD());
        }
        if (m_delegate) {
            // Told last, so a delegate that asks back for the current format already gets the new
            // one.
            m_delegate->changedCurrentForamt(custom);
        }
    } catch (const std::exception& e) {
        IM_Logger::share().logInfo("Exception raised when saving custom format:%s", e.what());
    }
}

void EnCodecParamsManager::selectedFormatForID(int32_t formatID)
{
    EncFormatMgr* formats = catalogue();
    // Choosing the current format again does nothing, which keeps edited settings from being
    // overwritten by the format's defaults.
    if (formatID < 0 || formatID == m_currentFormatID || !formats) {
        return;
    }
    const auto format = formats->formatItemForID(formatID);
    if (!format) {
        return;
    }
    m_currentFormatID = formatID;
    format->getDefaultSettings(&m_currentEncodeParam);
    // Saved before the delegate is called, so it sees the id, the settings and the stored values
    // in agreement.
    saveUserDefineEncodeParam();
    if (m_delegate) {
        m_delegate->changedCurrentForamt(format);
    }
}

int EnCodecParamsManager::currentCategoryID() const
{
    const auto format = currentFormat();
    return format ? format->categoryid() : -1;
}

bool EnCodecParamsManager::currentFormatIsHttpMP4() const
{
    const auto format = currentFormat();
    if (!format) {
        return false;
    }
    static const QStringList titles = {QStringLiteral("YouTube"), QStringLiteral("Facebook"), QStringLiteral("Vimeo"),
                                       QStringLiteral("HD MP4"), QStringLiteral("MP4")};
    // The whole title is compared, case included: "MP4" matches, "mp4" does not. Renaming one of
    // these formats changes the answer.
    return titles.contains(format->title());
}

int32_t EnCodecParamsManager::defaultFormatID() const
{
    EncFormatMgr* formats = catalogue();
    const auto format = formats ? formats->defaultFormatItem() : nullptr;
    // The -1 for no default is turned away by selectedFormatForID and editFormatForID, which
    // ignore negative ids.
    return format ? format->iD() : -1;
}

int EnCodecParamsManager::defaultCategoryID() const
{
    EncFormatMgr* formats = catalogue();
    const auto format = formats ? formats->defaultFormatItem() : nullptr;
    return format ? format->categoryid() : -1;
}

QString EnCodecParamsManager::currentFormatName() const
{
    const auto format = currentFormat();
    // Either of the two category ids being 1 is enough; formats outside it give an empty name.
    if (!format || (format->categoryid() != 1 && format->formalCategoryid() != 1)) {
        return {};
    }
    // The formal title is preferred, and the plain title serves when it is empty.
    return FormatItem::normalizedFormatName(format->formalTitle().isEmpty() ? format->title() : format->formalTitle());
}

QString EnCodecParamsManager::currentDeviceName() const
{
    const auto format = currentFormat();
    // Lower-cased, so comparisons against it must use lower case too.
    return format ? format->deviceId().toLower() : QString();
}
