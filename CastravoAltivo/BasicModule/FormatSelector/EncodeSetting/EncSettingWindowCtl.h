#pragma once

#include "BasicModule/FormatSelector/EncSettingWindow.h"
#include "BasicModule/FormatSelector/EncodeSetting/EncSettingWindowLogic.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

#include <array>
#include <memory>

class CMMenuItem;
class MGCheckButton;
class MGHoverButton;
class MGPullDownButton;
class ModalRunDialog;
class QDialog;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QValidator;
class ZRKBox;

// The modal "Create Custom" window in which the user changes a format's encoder values and
// applies them ("OK", also the close box: -1000), stores them as a custom format ("Create", or
// "Save" for a custom format: -1000 with hasCustomInput) or leaves ("Cancel": -1001). Built in
// code over EncSettingWindowLogic, whose state it mirrors after every change; it edits a private
// copy of the record and never writes the catalogue. One window per edit. GUI thread.
class EncSettingWindowCtl : public QObject, public EncSettingWindow {
    Q_OBJECT
public:
    EncSettingWindowCtl();
    ~EncSettingWindowCtl() override;

    // EncSettingWindow
    void setDelegate(EncSettingWindowCtlDelegate* delegate) override { m_delegate = delegate; }
    void setFormatItem(const std::shared_ptr<FormatItem>& format, const tagEncodeParamEx& encodeParam) override;
    int runModal() override;
    tagEncodeParamEx encodeParam() const override { return m_logic.encodeParam(); }
    std::shared_ptr<FormatItem> formatItem() const override { return m_logic.formatItem(); }
    QString title() const override;
    bool hasCustomInput() const override { return m_logic.hasCustomInput(); }
    QRect frame() const override;

    EncSettingWindowCtlDelegate* delegate() const { return m_delegate; }
    // Stored and never read.
    void setHasVideo(bool hasVideo) { m_hasVideo = hasVideo; }

    // Button actions.
    void clickBtnQuality(int tag);
    void clickBtnDefault();
    void clickEnableAudioBtn();
    void clickBtnAdvanced();
    void clickBtnCancel();
    void clickBtnOK();
    void clickCustom();
    void clickQuestion();

    QDialog* window() const;
    const EncSettingWindowLogic& logic() const { return m_logic; }
    MGPullDownButton* pullDown(const QString& key) const { return m_pullDowns.value(key); }
    QLineEdit* field(EncSettingWindowLogic::Field field) const { return m_fields[field]; }
    QLineEdit* edtTitle() const { return m_edtTitle; }
    MGHoverButton* qualityButton(int tag) const { return m_segments[tag]; }
    MGHoverButton* btnDefault() const { return m_btnDefault; }
    MGHoverButton* btnCreateCustom() const { return m_btnCreateCustom; }
    MGHoverButton* btnCancel() const { return m_btnCancel; }
    MGHoverButton* btnOK() const { return m_btnOK; }
    MGHoverButton* btnQuestion() const { return m_btnQuestion; }
    MGHoverButton* btnVEncAdvanced() const { return m_btnVEncAdvanced; }
    MGCheckButton* enableAudioCheckBtn() const { return m_enableAudioCheckBtn; }
    ZRKBox* titleBox() const { return m_titleBox; }
    ZRKBox* qualityBox() const { return m_qualityBox; }
    ZRKBox* videoBox() const { return m_videoBox; }
    ZRKBox* audioBox() const { return m_audioBox; }

    // Lays the controls out for the window's current width and the groups shown.
    void layoutControls();

private:
    void buildWindow();
    void setupTitleBar();
    void setupTheme();
    void setupControlsCaption();
    void setupCustomInputTextFileds();
    void syncFromLogic();
    void syncPullDown(const QString& key);
    void pickItem(CMMenuItem* item);
    // Passes what the boxes hold through their formatters, as ending an edit does.
    void commitEditing();
    void adjustWndFrame(const QRect& frame, bool animation);
    QRect centredFrame(int width, bool fixedWidth) const;
    void setSegmentButton(MGHoverButton* button, bool on);

    EncSettingWindowLogic m_logic;
    std::unique_ptr<ModalRunDialog> m_window;
    EncSettingWindowCtlDelegate* m_delegate = nullptr;
    bool m_hasVideo = true;
    QPointer<QPropertyAnimation> m_animation;

    ZRKBox* m_titleBox = nullptr;
    ZRKBox* m_qualityBox = nullptr;
    ZRKBox* m_videoBox = nullptr;
    ZRKBox* m_audioBox = nullptr;
    QLineEdit* m_edtTitle = nullptr;
    std::array<MGHoverButton*, 3> m_segments{};
    QMap<QString, MGPullDownButton*> m_pullDowns;
    QMap<QString, QList<EncSettingWindowLogic::MenuEntry>> m_shownEntries;
    QMap<QString, QLabel*> m_labels;
    QLabel* m_lblProfile = nullptr;
    QLabel* m_lblLevel = nullptr;
    std::array<QLineEdit*, EncSettingWindowLogic::kFieldCount> m_fields{};
    std::array<QValidator*, EncSettingWindowLogic::kFieldCount> m_formatters{};
    QLabel* m_resolutionLable = nullptr;
    QLabel* m_frameRateLable = nullptr;
    QLabel* m_videoBitrateLable = nullptr;
    QLabel* m_audioBitrateLable = nullptr;
    MGCheckButton* m_enableAudioCheckBtn = nullptr;
    MGHoverButton* m_btnDefault = nullptr;
    MGHoverButton* m_btnCreateCustom = nullptr;
    MGHoverButton* m_btnCancel = nullptr;
    MGHoverButton* m_btnOK = nullptr;
    MGHoverButton* m_btnQuestion = nullptr;
    MGHoverButton* m_btnVEncAdvanced = nullptr;
};
