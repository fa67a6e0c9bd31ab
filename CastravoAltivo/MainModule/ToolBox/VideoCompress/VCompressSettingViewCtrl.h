#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>

class BackgroundView;
class CMMenuItem;
class IM_MediaItem;
class MGHoverButton;
class MGPullDownButton;
class QLabel;
class QLineEdit;
class QSlider;
class QWidget;
class VCompressSettingViewCtrlDelegate;

// Where the user sets how small a video becomes: a target size (slider, size field with its
// unit, step buttons) shown with its video bit rate, a quality word and (style 1) the reduction;
// a resolution from the item's format or "Smart Fit"; (style 1) the output format. It keeps the
// compression dictionary (kVCompressBitRateKey in kbit/s, kVCompressWidthKey and
// kVCompressHeightKey in pixels, both absent for the automatic size). Sizes are bytes, 1000-based.
// The view is built on first access. GUI thread only.
class VCompressSettingViewCtrl : public QObject {
    Q_OBJECT
public:
    enum Style : int32_t { StyleOutputSizeDialog = 0, StyleCompressorTool = 1 };
    enum FileSizeUnit : int32_t { UnitKB = 0, UnitMB = 1, UnitGB = 2 };
    static constexpr int kViewWidth = 560;
    static constexpr int kViewHeight = 196;

    explicit VCompressSettingViewCtrl(int32_t style, QObject* parent = nullptr);
    ~VCompressSettingViewCtrl() override;

    int32_t style() const { return m_style; }
    QWidget* view();
    bool isViewLoaded() const { return m_loaded; }

    // The item is shared with its owner; giving one to a loaded view resets the controls.
    std::shared_ptr<IM_MediaItem> mediaItem() const { return m_mediaItem; }
    void setMediaItem(const std::shared_ptr<IM_MediaItem>& item);
    VCompressSettingViewCtrlDelegate* delegate() const { return m_delegate; }
    // Not owned; the delegate outlives the view controller or clears itself first.
    void setDelegate(VCompressSettingViewCtrlDelegate* delegate) { m_delegate = delegate; }

    // Replaces the dictionary; with an item, a non-empty one rebuilds the controls from it.
    void setCompressParam(const QVariantMap& param);
    // The dictionary, its resolution keys first brought in line with the resolution pull-down.
    QVariantMap compressParam() const;
    // The id of the format of the format pull-down's entry; -1 when it has none.
    int32_t selectedFormatID() const;
    void resetAll();
    void resetNewFormat();
    // Takes a size typed in the field that was not confirmed yet (before OK or Compress).
    void commitEditing();

    int64_t fileSize() const { return m_fileSize; }
    int64_t largestSize() const { return m_maxSize; }
    int64_t smallestSize() const { return m_minSize; }
    // Whole per cent the target is below the largest size.
    int32_t compressPercent() const;

    // The user's actions, also for tests.
    void slidChangeFileSize(double position);
    void clickChangeFileSize(MGHoverButton* sender);
    void sizeFieldDidEndEditing();
    void selectResolution(CMMenuItem* sender);
    void selectFormate(CMMenuItem* sender);
    void clickBtnQuestion();
    void clickPreview();

    // Size texts and words.
    static double convertSizeToDouble(int64_t size, FileSizeUnit* unit);
    static int64_t convertSizeFromDouble(double value, int32_t unit);
    static QString unitToString(int32_t unit);
    static FileSizeUnit unitFromString(const QString& text);
    // x = slider position / 100: below 1/3 "Low Quality", below 2/3 "Medium Quality", else "High Quality".
    static QString qualityLocalizeString(double x);
    QString qualityString() const;
    // The step buttons' arithmetic: the size after one step up (`increase`) or down, within bounds.
    static int64_t steppedFileSize(int64_t size, bool increase, int64_t smallest, int64_t largest);
    // Fills a pull-down from titles: "Smart Fit" stays as it is and the next other title gets a
    // separator before it; the rest get `suffix`. Every entry's key equivalent is `typeWord` and
    // its action `action`. Nothing for a null button or no titles.
    static void setPopUpButtonParam(MGPullDownButton* button, const QStringList& titles, const QString& typeWord,
                                    const QString& suffix, const std::function<void(CMMenuItem*)>& action);

    // The controls, for the windows that place them and for tests.
    QSlider* slider() const { return m_slider; }
    QLineEdit* sizeField() const { return m_sizeField; }
    QLabel* unitLabel() const { return m_lblUnit; }
    QLabel* bitRateLabel() const { return m_lblBitRate; }
    QLabel* qualityLabel() const { return m_lblQuality; }
    QLabel* percentLabel() const { return m_lblPercent; }
    MGPullDownButton* resolutionPullDown() const { return m_pdbResolution; }
    MGPullDownButton* formatPullDown() const { return m_pdbFormat; }
    MGHoverButton* btnIncFileSize() const { return m_btnIncFileSize; }
    MGHoverButton* btnDecFileSize() const { return m_btnDecFileSize; }
    MGHoverButton* btnPreview() const { return m_btnPreview; }
    MGHoverButton* btnQuestion() const { return m_btnQuestion; }
    QLabel* formatTitleLabel() const { return m_lblFormatTitle; }
    QLabel* compressTitleLabel() const { return m_lblCompressTitle; }
    QLabel* previewTipLabel() const { return m_lblPreviewTip; }

private:
    void loadView();
    void reset(QObject* sender);
    void rebuildFromDictionary(QObject* sender);
    void flush(QObject* sender);
    void setBounds(int64_t largest, int64_t smallest);
    void setFileSizeAndRate(int64_t size);
    void initResolutionPDB();
    void setupFormatPDB();
    void initFormatPDB();
    void syncResolutionKeys() const;
    void applyResolutionTitle(const QString& title) const;

    int32_t m_style;
    std::shared_ptr<IM_MediaItem> m_mediaItem;
    // Mutable: reading the dictionary first brings its size keys in line with the pull-down.
    mutable QVariantMap m_compressDic;
    int64_t m_fileSize = 0;
    int64_t m_maxSize = 0;
    int64_t m_minSize = 0;
    double m_sliderPosition = 0;
    VCompressSettingViewCtrlDelegate* m_delegate = nullptr;
    bool m_loaded = false;

    QPointer<QWidget> m_view;
    QLabel* m_lblFileSizeTitle = nullptr;
    QLabel* m_lblQualityTitle = nullptr;
    QLabel* m_lblResolutionTitle = nullptr;
    QLabel* m_lblBitRateTitle = nullptr;
    QLabel* m_lblFormatTitle = nullptr;
    QLabel* m_lblCompressTitle = nullptr;
    QLabel* m_lblQuality = nullptr;
    BackgroundView* m_sizeFieldBackground = nullptr;
    QLineEdit* m_sizeField = nullptr;
    QLabel* m_lblBitRate = nullptr;
    QLabel* m_lblUnit = nullptr;
    QLabel* m_lblPercent = nullptr;
    QSlider* m_slider = nullptr;
    MGPullDownButton* m_pdbResolution = nullptr;
    MGPullDownButton* m_pdbFormat = nullptr;
    MGHoverButton* m_btnIncFileSize = nullptr;
    MGHoverButton* m_btnDecFileSize = nullptr;
    MGHoverButton* m_btnQuestion = nullptr;
    MGHoverButton* m_btnPreview = nullptr;
    QLabel* m_lblPreviewTip = nullptr;
    bool m_updatingSlider = false;
};
