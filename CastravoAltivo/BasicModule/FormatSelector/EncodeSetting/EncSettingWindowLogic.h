#pragma once

#include "Questrel/tagEncodeParamEx.h"
#include "Velmora/FormatSettingsLists.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class FormatItem;

// The list keys of the settings window's pull-downs: each menu item carries its pull-down's key
// as its key-equivalent text, which is how the shared pick action tells them apart.
inline const QString kEncListVideoEncoders = QStringLiteral("VideoEncoders");
inline const QString kEncListResolution = QStringLiteral("Resolution");
inline const QString kEncListFrameRate = QStringLiteral("FrameRate");
inline const QString kEncListVideoBitrate = QStringLiteral("VideoBitrate");
inline const QString kEncListAudioEncoders = QStringLiteral("AudioEncoders");
inline const QString kEncListChannel = QStringLiteral("Channel");
inline const QString kEncListSampleRate = QStringLiteral("SampleRate");
inline const QString kEncListAudioBitrate = QStringLiteral("AudioBitrate");
inline const QString kEncListProfile = QStringLiteral("Profile");
inline const QString kEncListLevel = QStringLiteral("Level");

// Set once the help window has opened by itself.
inline const QString kSettingTipPopedKey = QStringLiteral("settingTipPoped");

// What the encoder settings window shows and does for one format, without the widgets: the lists
// of its pull-downs and what each shows, the custom number boxes, the groups, the quality
// segments, the title, the window size, and the edited record, a private copy taken whole and
// given back whole. The window (EncSettingWindowCtl) mirrors this state after every change.
// GUI thread.
class EncSettingWindowLogic {
public:
    enum CustomBox { ResolutionBox = 0, FrameRateBox = 1, VideoBitrateBox = 2, AudioBitrateBox = 3 };
    enum Field { WidthField = 0, HeightField, FrameRateField, VideoBitrateField, AudioBitrateField };
    static constexpr int kFieldCount = 5;

    static constexpr int kNarrowWidth = 540;
    static constexpr int kWideWidth = 645;
    static constexpr int kContentHeightWithQuality = 498;
    static constexpr int kContentHeightWithVideo = 418;
    static constexpr int kContentHeightAudioOnly = 275;

    struct MenuEntry {
        QString title;
        QString key;
        bool separator = false;
        int64_t tag = 0;
        bool operator==(const MenuEntry&) const = default;
    };
    struct PullDown {
        QList<MenuEntry> entries;
        QString selected; // empty: nothing selected
    };
    // Limits of the custom number boxes for a format (for no format the plain ones).
    struct Limits {
        int32_t minWidth = 128;
        int32_t maxWidth = 2000;
        int32_t minHeight = 96;
        int32_t maxHeight = 2000;
        float minFrameRate = 1.0f;
        float maxFrameRate = 60.0f;
        int32_t minBitrate = 64; // kbps, both bit rates
        int32_t maxBitrate = 128000;
    };

    EncSettingWindowLogic();

    // The profile and level entries with the tags stored in the record.
    static QList<QPair<QString, int64_t>> profileEntries();
    static QList<QPair<QString, int64_t>> levelEntries();
    static Limits limitsFor(const FormatItem* format);
    static QString smartFitText();
    static QString customText();

    // Told after every change of what is shown; `widthChanged` when the width changes (animated
    // or at once); `focusField` when a shown box should take the keyboard.
    std::function<void()> changed;
    std::function<void(bool animated)> widthChanged;
    std::function<void(Field)> focusField;

    // Opening: keeps the format, copies the record, chooses the groups, the height and the store
    // button, suggests the title, rebuilds, presses "Custom" for a built-in video format, and
    // rebuilds once more keeping the record. Nothing without a format.
    void setFormatItem(const std::shared_ptr<FormatItem>& format, const tagEncodeParamEx& encodeParam);
    // Asks the format for the lists of the record's encoders and shows the record's values.
    void setWindowSettingForFormatItem(bool takeDefaults, bool resetCustom);
    // A pick in the pull-down of list `key`: the pull-down shows `title`, then the record follows
    // (profile and level are only shown; the boxes' apply reads them).
    void changedPopUpButtonSeletedItem(const QString& key, const QString& title);
    // The quality segments: 0 the highest bit rate, 1 the format's own, 2 the lowest.
    void clickBtnQuality(int tag);
    void clickBtnDefault();
    void clickEnableAudioBtn(bool on);
    void setTitle(const QString& title) { m_title = title; }
    void setFieldText(Field field, const QString& text);

    // The custom boxes whose pull-down shows "Custom" into the record, each through its box's
    // formatter (a value above the maximum is cut to it and shown so; one below the minimum keeps
    // the record's), the audio switch, and profile and level.
    void saveCustomValueToEncParam();
    // Width and height up to the next even number.
    void adjustResolution();
    // OK and Create/Save: the two steps above.
    void applyForClose();

    const std::shared_ptr<FormatItem>& formatItem() const { return m_format; }
    const tagEncodeParamEx& encodeParam() const { return m_param; }
    tagEncodeParamEx& encodeParam() { return m_param; }
    const PullDown& pullDown(const QString& key) const;
    int64_t selectedTag(const QString& key) const;
    bool isBoxShown(CustomBox box) const { return m_boxShown[box]; }
    QString fieldText(Field field) const { return m_fields[field]; }
    int windowWidth() const { return m_width; }
    int contentHeight() const { return m_contentHeight; }
    bool hasVideo() const { return m_param.VideoDisable == 0; }
    bool isVideoGroupShown() const { return m_videoGroupShown; }
    bool isQualityGroupShown() const { return m_qualityGroupShown; }
    QString audioGroupTitle() const { return m_audioGroupTitle; }
    bool isAudioCheckShown() const { return m_audioCheckShown; }
    bool isAudioEnabled() const { return m_audioEnabled; }
    bool isProfileLevelShown() const { return m_profileLevelShown; }
    QString storeButtonTitle() const { return m_storeButtonTitle; }
    QString title() const { return m_title; }
    // -1 until a segment was pressed.
    int selectedQuality() const { return m_quality; }
    bool hasCustomInput() const { return m_hasCustomInput; }
    void setHasCustomInput(bool on) { m_hasCustomInput = on; }

    // Window height = content height + title-bar height; the title bar is measured once per
    // process (`measure` runs on the first call only).
    static int wndHeightFromContentHeight(int contentHeight, const std::function<int()>& measure);

private:
    void setTitleForFormatItem();
    void initPopUpButtons(const FormatSettingsLists& lists);
    void setPopUpButtonParam(const QString& key, const QStringList& entries, bool offerCustom, const QString& suffix);
    void configDefaultSetting(const FormatSettingsLists& lists);
    void selectTitle(const QString& key, const QString& title);
    void selectTag(const QString& key, int64_t tag);
    void showEncAdvanced(bool show);
    // Shows or hides a box in the values step: the value `text`, else the record's value as `shown`.
    void showValue(CustomBox box, const QString& key, uint32_t automaticBit, const QStringList& list,
                   const QString& value, const QString& selected);
    void showCustomInputBox(CustomBox box, const std::optional<QString>& value);
    void hiddenCustomInputBox(CustomBox box);
    bool anyWideBoxShown() const;
    void setWidth(int width, bool animated);
    void notify();

    std::shared_ptr<FormatItem> m_format;
    tagEncodeParamEx m_param{};
    QList<QPair<uint32_t, QString>> m_videoEncodeDic;
    QList<QPair<uint32_t, QString>> m_audioEncodeDic;
    QMap<QString, QString> m_dicAudioChannels; // display name to count text
    QMap<QString, PullDown> m_pullDowns;
    std::array<bool, 4> m_boxShown{};
    std::array<QString, kFieldCount> m_fields;
    bool m_hasCustomInput = false;
    int m_width = kNarrowWidth;
    int m_contentHeight = kContentHeightWithVideo;
    bool m_videoGroupShown = true;
    bool m_qualityGroupShown = false;
    QString m_audioGroupTitle;
    bool m_audioCheckShown = true;
    bool m_audioEnabled = true;
    bool m_profileLevelShown = false;
    QString m_storeButtonTitle;
    QString m_title;
    int m_quality = -1;
};
