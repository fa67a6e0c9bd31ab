#pragma once

#include "BasicModule/FormatSelector/EncodeSetting/EncSettingWindowCtlDelegate.h"

#include "Questrel/tagEncodeParamEx.h"

#include <QString>

#include <cstdint>
#include <memory>

class EncFormatMgr;
class EncSettingWindow;
class EnCodecParamsManagerDelegate;
class FormatItem;

// The current output format of the format selector and its encoder record: restores the last used
// format, runs the encoder settings window for a format, applies the edit or stores it as a custom
// format, deletes custom formats and checks a new custom format's title. Owned by the selector;
// the delegate is not owned and must outlive the manager or be reset. GUI thread.
class EnCodecParamsManager : public EncSettingWindowCtlDelegate {
public:
    EnCodecParamsManager();
    ~EnCodecParamsManager() override;
    EnCodecParamsManager(const EnCodecParamsManager&) = delete;
    EnCodecParamsManager& operator=(const EnCodecParamsManager&) = delete;

    EnCodecParamsManagerDelegate* delegate() const { return m_delegate; }
    void setDelegate(EnCodecParamsManagerDelegate* delegate) { m_delegate = delegate; }

    // One edit of a format; a negative identifier does nothing. `isAudio` is not used.
    void editFormatForID(int32_t formatID, bool isAudio);
    void deleteCustomFormatForID(int32_t formatID);
    // The settings window's question: may its typed title be stored?
    void willDoneIfContinue(bool* shouldContinue) override;
    void saveCustomeFormat(const std::shared_ptr<FormatItem>& format, const QString& title);
    void loadUserDefineEncodeParam();
    void saveUserDefineEncodeParam();
    void saveCustomEncodeParamToCustomFormatFile() {}
    void selectedFormatForID(int32_t formatID);

    const tagEncodeParamEx* currntEncodeParam() const { return &m_currentEncodeParam; }
    int32_t currentFormatID() const { return m_currentFormatID; }
    int currentCategoryID() const;
    bool currentFormatIsHttpMP4() const;
    int32_t defaultFormatID() const;
    int defaultCategoryID() const;
    QString currentFormatName() const;
    QString currentDeviceName() const;

    // The usage label of an edit of `format` ending with `edited`: the category title, then size,
    // bit rates and encoders, "Smart" where the format's defaults follow the source.
    static QString usageLabel(const FormatItem& format, const tagEncodeParamEx& edited);
    // The settings keys: the bundle name followed by the key.
    static QString lastUsedFormatIDKey();
    static QString lastUsedEncKey(const QString& name);

private:
    static EncFormatMgr* catalogue();
    std::shared_ptr<FormatItem> currentFormat() const;

    int32_t m_currentFormatID = -1;
    tagEncodeParamEx m_currentEncodeParam{};
    std::unique_ptr<EncSettingWindow> m_encSettingWindowCtl;
    EnCodecParamsManagerDelegate* m_delegate = nullptr;
};
