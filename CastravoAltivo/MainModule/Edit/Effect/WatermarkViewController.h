#pragma once

#include "MainModule/Edit/Effect/EffectWindowPane.h"

#include "Questrel/tagWatermarkEffect.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class BackgroundView;
class IM_EffectPlayer;
class MGCheckButton;
class MGHoverButton;
class QLabel;
class QLineEdit;
class QSlider;

// The Watermark pane of the edit window: none, an image file or a line of text over the output
// picture, with the text's font and colour, the transparency, and "Apply to All". The kind and its
// two flags go into the item directly; everything else goes through the effect player, which
// writes the item's watermark record and draws it. The rectangle itself is dragged on the window's
// overlay, which the pane shows (`WatermarkSetCropWindow`) only while there is something to place.
// Every action works on the preview's current item and does nothing without one. GUI thread.
class WatermarkViewController : public QObject, public EffectWindowPane {
    Q_OBJECT
public:
    static constexpr int kTransparencyMax = 100;
    static constexpr int kInitialTransparency = 50;
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 180;

    // Answers the chosen image's path, empty when the user cancels. Starts in `folder`, offers
    // files of `extensions` only.
    using FileChooser = std::function<QString(QWidget* parent, const QString& folder, const QStringList& extensions)>;

    explicit WatermarkViewController(QObject* parent = nullptr);
    ~WatermarkViewController() override;

    // EffectWindowPane
    QWidget* view() const override { return m_view; }
    void setPlayerViewCtrl(PlayerViewController* ctrl) override { m_playerViewCtrl = ctrl; }
    void setDelegate(EffectWindowPaneDelegate* delegate) override { m_delegate = delegate; }
    void loadFromMediaItem(const std::shared_ptr<IM_MediaItem>& item) override;
    bool isChanged() const override { return m_isChanged; }
    void undoChanges() override { resetWaterMarkToMediaItem(); }
    void paneDidShow() override { selectWaterMarkType(); }
    void changeFont(const QFont& font) override;
    void changeColor(const QColor& color) override;

    // Reads the preview's item: keeps a copy of its watermark (record and flags) and shows its kind.
    void initWaterMarkFromMediaItem();
    // Puts the copy back into the item and the preview; drops the copy.
    void resetWaterMarkToMediaItem();
    // Applies the kind whose radio button is on to the item, the player and the controls.
    void selectWaterMarkType();

    // Actions (the controls' clicks and edits call these).
    void clickNone();
    void clickImage();
    void clickText();
    void clickWatermarkTransparencySlider();
    void clickSetFontBtn();
    void clickSetColorBtn();
    void clickLoadWatermarkImageBtn();
    void clickApplyToAllBtn();
    void controlTextDidChange();

    // "Transparency: t/max".
    void setTransValue(int transparency);

    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    // The picture types the image choice offers.
    static const QStringList& imageExtensions();

    // Controls, for the window's tests and the gallery.
    MGCheckButton* noneRadio() const { return m_btnNoneRadio; }
    MGCheckButton* imageRadio() const { return m_btnImagRadio; }
    MGCheckButton* textRadio() const { return m_btnTextRadio; }
    QLineEdit* imagePathField() const { return m_txtImagePath; }
    MGHoverButton* loadImageButton() const { return m_btnLoadImage; }
    QLineEdit* textField() const { return m_txtWaterMark; }
    MGHoverButton* fontButton() const { return m_btnWaterMarkFont; }
    MGHoverButton* colorButton() const { return m_btnWaterMarkColor; }
    QSlider* transparencySlider() const { return m_sldWatermarkTransparency; }
    QLabel* transparencyLabel() const { return m_textTransparency; }
    MGHoverButton* applyToAllButton() const { return m_btnApplyToAll; }

private:
    // What the pane copies and puts back: the record and the item's two flags, which together
    // are the watermark.
    struct Snapshot {
        tagWatermarkEffect record;
        bool enable = false;
        bool useImage = false;
    };

    void buildView();
    void selectRadio(MGCheckButton* on);
    void checkWatermarkCropWndStatus();
    std::shared_ptr<IM_MediaItem> mediaItem() const;
    IM_EffectPlayer* effectPlayer() const;

    QPointer<QWidget> m_view;
    MGCheckButton* m_btnNoneRadio = nullptr;
    MGCheckButton* m_btnImagRadio = nullptr;
    MGCheckButton* m_btnTextRadio = nullptr;
    QLineEdit* m_txtImagePath = nullptr;
    MGHoverButton* m_btnLoadImage = nullptr;
    QLineEdit* m_txtWaterMark = nullptr;
    MGHoverButton* m_btnWaterMarkFont = nullptr;
    MGHoverButton* m_btnWaterMarkColor = nullptr;
    QSlider* m_sldWatermarkTransparency = nullptr;
    QLabel* m_textTransparency = nullptr;
    MGHoverButton* m_btnApplyToAll = nullptr;

    // The window; it outlives the pane's use of it and clears itself before it goes.
    EffectWindowPaneDelegate* m_delegate = nullptr;
    // The window's preview; it outlives the pane.
    PlayerViewController* m_playerViewCtrl = nullptr;
    std::optional<Snapshot> m_snapshot;
    FileChooser m_chooseFile;
    bool m_isChanged = false;
};
