#pragma once

#include "MainModule/Edit/Effect/EffectWindowPane.h"

#include "Lumivar/Widgets/IM_PlayerLoadDelegate.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class IM_EffectPlayer;
class MGCheckButton;
class MGHoverButton;
class QLabel;
class QLineEdit;
class QSlider;

// The Audio pane of the edit window: the output volume, and an MP3 that replaces the item's own
// sound. The volume goes into the item's effect record and the player at once; the replacement
// is only heard in the preview (the player reads the file on a worker and reports once) and
// reaches the item's probe record when the window leaves the item with Save (`exitAudioParam`
// with true). "Apply to All" copies the volume only. GUI thread; the player's load report comes
// from the event loop.
class AudioViewController : public QObject, public EffectWindowPane, public IM_PlayerLoadDelegate {
    Q_OBJECT
public:
    static constexpr int kVolumeMin = 0;
    static constexpr int kVolumeMax = 150;
    static constexpr int kVolumeDefault = 100;
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 180;

    // Answers the chosen file's path, empty when the user cancels. Starts in `folder`, offers
    // files of `extensions` only, with the prompt `prompt`.
    using FileChooser = std::function<QString(QWidget* parent, const QString& folder, const QStringList& extensions,
                                              const QString& prompt)>;

    explicit AudioViewController(QObject* parent = nullptr);
    ~AudioViewController() override;

    // EffectWindowPane
    QWidget* view() const override { return m_view; }
    void setPlayerViewCtrl(PlayerViewController* ctrl) override { m_playerViewCtrl = ctrl; }
    void setDelegate(EffectWindowPaneDelegate* delegate) override { m_delegate = delegate; }
    void loadFromMediaItem(const std::shared_ptr<IM_MediaItem>& item) override;
    bool isChanged() const override { return m_isChanged; }
    // The volume word read at loading goes back into the item and the player.
    void undoChanges() override;
    void exitPane(bool keep) override { exitAudioParam(keep); }
    bool isAsyncPlay() const override { return m_asyncPlay.load(); }

    // Reads the preview's item into the pane; starts loading its stored replacement, if any.
    void initAudioParam();
    // Leaves the item: stops a running load; with `save`, stores the replacement choice (the
    // keep-own-sound byte, and the path when it names an existing file); the preview goes back to
    // the item's own sound.
    void exitAudioParam(bool save);
    // Cancels a running load at once: the player reports nothing for it any more.
    void exitAsyncPlay();

    // Actions (the controls' clicks call these).
    void clickVolumeSlider();
    void clickCheckAudio();
    void clickChooseAudio();
    void clickApplyToAllBtn();

    // "Volume: v".
    void setVolumeValue(int volume);

    // IM_PlayerLoadDelegate: the replacement file was read (an empty `error`) or could not be.
    void playerDidLoadFile(IM_Player* player, const QString& error) override;

    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    static const QStringList& audioExtensions();

    // Controls, for the window's tests and the gallery.
    QLabel* volumeLabel() const { return m_txtVolume; }
    QSlider* volumeSlider() const { return m_sldVolume; }
    MGCheckButton* replaceCheckButton() const { return m_btnCheckAudio; }
    QLineEdit* audioPathField() const { return m_txtAudioPath; }
    MGHoverButton* chooseButton() const { return m_btnChooseAudio; }
    MGHoverButton* applyToAllButton() const { return m_btnApplyToAll; }

private:
    void buildView();
    // Asks the player to load `path` as the preview's sound; true when it started.
    bool loadAudioFile(const QString& path);
    void becomeLoadDelegate();
    void resignLoadDelegate();
    void startPreview();
    std::shared_ptr<IM_MediaItem> mediaItem() const;
    IM_EffectPlayer* effectPlayer() const;

    QPointer<QWidget> m_view;
    QLabel* m_txtVolume = nullptr;
    QSlider* m_sldVolume = nullptr;
    MGCheckButton* m_btnCheckAudio = nullptr;
    QLabel* m_lblChoose = nullptr;
    QLineEdit* m_txtAudioPath = nullptr;
    MGHoverButton* m_btnChooseAudio = nullptr;
    MGHoverButton* m_btnApplyToAll = nullptr;

    // The window; it clears itself before it goes.
    EffectWindowPaneDelegate* m_delegate = nullptr;
    // The window's preview; it outlives the pane.
    PlayerViewController* m_playerViewCtrl = nullptr;
    // The player's load delegate before the pane took its place, given back when the load ends.
    IM_PlayerLoadDelegate* m_previousLoadDelegate = nullptr;
    IM_EffectPlayer* m_loadingPlayer = nullptr;
    std::optional<uint32_t> m_volumeAtLoad;
    FileChooser m_chooseFile;
    // Read by the window when its ready point comes; atomic because the player's report may, in
    // principle, come from the player's thread.
    std::atomic<bool> m_asyncPlay{false};
    bool m_asyncStop = false;
    bool m_isChanged = false;
};
