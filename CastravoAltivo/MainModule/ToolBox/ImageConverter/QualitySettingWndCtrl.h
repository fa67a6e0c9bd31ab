#pragma once

#include <QDialog>
#include <QVariantMap>

#include <cstdint>

class MGCheckButton;
class MGHoverButton;
class QLabel;
class QLineEdit;
class QSlider;

// The "Quality Setting" dialog: output width and height (9 up to 1.5 × the source, the aspect
// kept on request), "Keep original size", and the lossy quality 0..100. Edits a copy of a picture's
// (or the window's) settings. The aspect choice is one value for the whole run. GUI thread.
class QualitySettingWndCtrl : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinSide = 9;

    explicit QualitySettingWndCtrl(QWidget* parent = nullptr);

    void setMetadata(const QVariantMap& metadata);
    QVariantMap metadata() const { return m_metadata; }
    void setSrcPixelWidth(int32_t width) { m_srcWidth = width; }
    void setSrcPixelHeight(int32_t height) { m_srcHeight = height; }
    void setKeepOriginalSize(bool keep);
    bool keepOriginalSize() const;
    static void setKeepAspectRatio(bool keep) { s_keepAspectRatio = keep; }
    static bool keepAspectRatio() { return s_keepAspectRatio; }
    void save() { m_savedAspect = s_keepAspectRatio; }
    void restore() { s_keepAspectRatio = m_savedAspect; }
    // 1 for OK, 0 for Cancel or the close box.
    int runModal();

    // Actions.
    void sldChanged();
    void clickAspectRadio();
    void clickOriginalSize();
    void controlTextDidEndEditing(QLineEdit* field);
    void flush(QObject* sender);

    QLineEdit* widthField() const { return m_txtWidth; }
    QLineEdit* heightField() const { return m_txtHeight; }
    QLineEdit* qualityField() const { return m_txtQuality; }
    QSlider* qualitySlider() const { return m_sldQuality; }
    MGCheckButton* keepOriginalSizeBox() const { return m_ckbKeepOriginalSize; }
    MGCheckButton* keepAspectRatioBox() const { return m_ckbKeepAspectRatio; }
    MGHoverButton* okButton() const { return m_btnOK; }
    MGHoverButton* cancelButton() const { return m_btnCancel; }

private:
    QVariantMap m_metadata;
    int32_t m_srcWidth = 0;
    int32_t m_srcHeight = 0;
    bool m_savedAspect = false;
    static inline bool s_keepAspectRatio = false;

    QLineEdit* m_txtWidth = nullptr;
    QLineEdit* m_txtHeight = nullptr;
    QLineEdit* m_txtQuality = nullptr;
    QSlider* m_sldQuality = nullptr;
    MGCheckButton* m_ckbKeepOriginalSize = nullptr;
    MGCheckButton* m_ckbKeepAspectRatio = nullptr;
    MGHoverButton* m_btnOK = nullptr;
    MGHoverButton* m_btnCancel = nullptr;
};
