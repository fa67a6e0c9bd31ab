#pragma once

#include "DataModule/Download/Controller/DownloadedActionViewCtrl.h"
#include "DataModule/Download/Model/DownloadNodeRow.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>

class DownloadNode;
class DownloadedItem;
class DownloadedItemViewCtrlDelegate;
class HMClickTextField;
class HMEditTitle;
class MGHoverButton;
class MGProgressIndicator;
class MTImageView;
class QAbstractButton;
class QFrame;
class QLabel;
class QStackedWidget;
class QWidget;

// The lists a row can sit in.
enum DownloadedItemDisplayType : uint64_t {
    DownloadedItemDisplayDownloaded = 1, // finished downloads of the download page
    DownloadedItemDisplayConverted = 2,  // converted list of the Convert page
    DownloadedItemDisplayTransfer = 4,   // transfer list of the mobile devices
};

enum class DownloadedRowPane { Information, Progress };
enum class DownloadedRowActionState { Convertering, Downloaded, OnlyDelete, Converter };

// Everything a row shows for one record, decided without any widget.
struct DownloadedItemRowLook {
    DownloadedRowPane pane = DownloadedRowPane::Information;
    bool showPlayButton = true;
    QString title;

    // Information line.
    QString timeText;
    QString sizeText;
    QString fileTypeText;
    bool resolutionShown = false;
    QString resolutionText;

    // Progress pane.
    QString percentText;
    int32_t progressValue = 0;
    QString statusText;
    QString status2Text;

    bool cancelShown = false;
    bool fromWeb = false;
    QString sourceIconSlice;
    bool showInFolderShown = false;
    bool startShown = false;
    QString startTitle; // empty: the start button keeps no title of its own
    bool resultShown = false;
    QString resultText;
    QString resultIconSlice;
    QString resultColourName; // a ThemeColor name
    DownloadedRowActionState actionState = DownloadedRowActionState::OnlyDelete;

    // Thumbnail, in the row's bottom-up coordinates.
    bool pictureIsMember = false;
    QRect pictureFrame;
    QPoint bottomLineOrigin;
    QString illustrationSlice; // shown while the record has no thumbnail of its own
};

// The counts of a collapsed playlist's title bar.
struct DownloadedPlaylistSummary {
    int32_t count = 0; // the badge
    int32_t active = 0;
    int32_t failed = 0;
    int32_t other = 0;
    QString totalText;
    QString failedText; // shown after the total in the orange text colour; empty for none
    bool taskInfoShown = false;
    bool busyShown = false;
};

// The row of one item in the finished-downloads, converted and transfer lists. It shows the
// node's record and turns every click into a message to its list (the delegate); it never changes
// the record. It owns its row widget (`view()`), built in code; the node relays the record's state
// and progress to it on the GUI thread.
class DownloadedItemViewCtrl : public QObject, public DownloadNodeRow, public DownloadedActionViewCtrlDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 81;
    static constexpr int kHeaderRowHeight = 117;
    static constexpr int kTitleBarHeight = 36;

    // The node is not owned (it owns its row).
    explicit DownloadedItemViewCtrl(const std::shared_ptr<DownloadNode>& node, QObject* parent = nullptr);
    ~DownloadedItemViewCtrl() override;

    QWidget* view() const;

    // What the row shows of `record` in a list of `displayType`; `node` decides the thumbnail frame.
    static DownloadedItemRowLook lookFor(const DownloadedItem& record, const DownloadNode* node, uint64_t displayType,
                                         bool fileExists, bool isTaskNeedCancle);
    // The title bar counts of a collapsed playlist: its header's record and the group's shown members.
    static DownloadedPlaylistSummary playlistSummary(const std::shared_ptr<DownloadedItem>& own,
                                                     const QList<std::shared_ptr<DownloadedItem>>& members);
    // Where the show-in-folder button goes after a title field at (x, width) showing `titleWidth`.
    static int showFileButtonX(int fieldX, int fieldWidth, int titleWidth, bool editable);

    std::shared_ptr<DownloadNode> downloadNode() const { return m_node.lock(); }
    // Not owned.
    DownloadedItemViewCtrlDelegate* delegate() const { return m_delegate; }
    void setDelegate(DownloadedItemViewCtrlDelegate* delegate) { m_delegate = delegate; }
    uint64_t displayType() const { return m_displayType; }
    void setDisplayType(uint64_t type);
    bool isTaskNeedCancle() const { return m_isTaskNeedCancle; }
    void setIsTaskNeedCancle(bool value) { m_isTaskNeedCancle = value; }
    bool showPlayButton() const { return m_showPlayButton; }
    bool isHeader() const { return m_isHeader; }
    // The row's height for its layout: taller with the playlist title bar.
    int rowHeight() const;

    // DownloadNodeRow.
    void displayViewCtroller(const std::shared_ptr<DownloadedItem>& item) override;
    void taskProgressChanged(const std::shared_ptr<DownloadedItem>& item) override;

    void displayWithPlaylistNode();
    void displayViewNormalNode();
    void setInfomationPicture();
    void setHightLightInformationPicture() {}
    void setVideoSource();
    void setLocalFileUnExistsPicture();
    HMEditTitle* getTitleTxtField() const { return m_titleTxtField; }
    void setShowFileButtonPoint();

    // The list's shared action view and play button (not owned).
    void addActionView(DownloadedActionViewCtrl* actionView);
    void resetActionView();
    void addPlayBtn(QAbstractButton* button);
    // Where a fly-in animation starts, in the window's coordinates.
    QRect getAminStartFrame() const;

    // DownloadedActionViewCtrlDelegate.
    void downloadedActionChangedWithType(uint64_t type) override;

    // Actions.
    void showInFinder();
    void playVideo();
    void delConverter();
    void deleteItem();
    void clickDisclosure();
    void startTransfer();
    void addToConverter();
    void addToTransfer();
    void controlTextDidBeginEditing();
    void controlTextDidEndEditing();

    // Parts, for the lists and for tests.
    MTImageView* picture() const { return m_picture; }
    MGHoverButton* showFinderButton() const { return m_showFinderBtn; }
    QLabel* sourceIcon() const { return m_localFileExistsBtn; }
    MGHoverButton* playMarker() const { return m_playButton; }
    QStackedWidget* box() const { return m_box; }
    QWidget* informationView() const { return m_videoInformationView; }
    QWidget* converterView() const { return m_converterView; }
    MGProgressIndicator* progress() const { return m_progress; }
    QLabel* percentLabel() const { return m_lblPercent; }
    QLabel* statusLabel() const { return m_lblStatus; }
    QLabel* status2Label() const { return m_lbl2Status; }
    MGHoverButton* cancelButton() const { return m_cancelButton; }
    MGHoverButton* satrtTaskButton() const { return m_satrtTaskButton; }
    QLabel* taskResultLabel() const { return m_lblTaskResult; }
    QLabel* taskResultImage() const { return m_imageTaskResult; }
    QLabel* timeLabel() const { return m_lblTime; }
    QLabel* sizeLabel() const { return m_lblSize; }
    QLabel* fileTypeLabel() const { return m_lblFiletype; }
    QLabel* resolutionLabel() const { return m_lblResolution; }
    QLabel* resolutionIcon() const { return m_resolutionView; }
    QFrame* playlistBox() const { return m_playlistbox; }
    HMClickTextField* playlistNameField() const { return m_playlistNameTxtField; }
    // Its "state" property: 1 expanded, 0 collapsed.
    MGHoverButton* disclosureButton() const { return m_disclosureButton; }
    MGHoverButton* playlistDeleteButton() const { return m_deleteButton; }
    QLabel* animationView() const { return m_animationView; }
    QFrame* playlistCountBox() const { return m_playlistCountbox; }
    QLabel* playlistCountLabel() const { return m_playlistCountLable; }
    QWidget* playlistInfoBox() const { return m_playlistInfoBox; }
    QLabel* firstTitleField() const { return m_firstTitleField; }
    QLabel* secondTitleField() const { return m_secondTitleField; }
    QLabel* taskInfoField() const { return m_taskInfoField; }
    QWidget* contentView() const { return m_contenView; }
    QFrame* bottomLine() const { return m_bottomLine; }
    QFrame* lineBox() const { return m_linebox; }
    DownloadedActionViewCtrl* actionView() const { return m_actionView; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildView();
    void awakeFromNib();
    void applyDisplayType();
    void displayDownloadedView(const DownloadedItem& record, const DownloadedItemRowLook& look);
    void displayTaskRuningView(const DownloadedItemRowLook& look);
    void applySource(const DownloadedItemRowLook& look);
    void resetThumbnailFrame();
    void placeThumbnail(bool member);
    void showRecordLine();
    void setPlaylistInfo();
    void applyActionState(DownloadedRowActionState state);
    void setDisclosureState(bool expanded);
    void placeContent(int originY);
    void layoutRow();
    bool actionViewInRow() const;
    DownloadedItemRowLook currentLook() const;
    std::shared_ptr<DownloadedItem> record() const;
    std::shared_ptr<DownloadNode> groupNode() const;
    // A widget frame in the content view from the row's bottom-up coordinates.
    QRect contentFrame(const QRect& bottomUp) const;

    QPointer<QWidget> m_view;
    std::weak_ptr<DownloadNode> m_node;
    DownloadedItemViewCtrlDelegate* m_delegate = nullptr;
    uint64_t m_displayType = DownloadedItemDisplayDownloaded;
    bool m_isTaskNeedCancle = true;
    bool m_showPlayButton = true;
    bool m_defaultThumbnail = true;
    bool m_isHeader = false;
    int m_contentOriginY = 0;
    QPointer<DownloadedActionViewCtrl> m_actionView;

    // All owned by m_view.
    QWidget* m_contenView = nullptr;
    MTImageView* m_picture = nullptr;
    HMEditTitle* m_titleTxtField = nullptr;
    MGHoverButton* m_showFinderBtn = nullptr;
    QLabel* m_localFileExistsBtn = nullptr;
    MGHoverButton* m_playButton = nullptr;
    QStackedWidget* m_box = nullptr;
    QWidget* m_videoInformationView = nullptr;
    QLabel* m_timeView = nullptr;
    QLabel* m_lblTime = nullptr;
    QLabel* m_sizeView = nullptr;
    QLabel* m_lblSize = nullptr;
    QLabel* m_fileTypeView = nullptr;
    QLabel* m_lblFiletype = nullptr;
    QLabel* m_resolutionView = nullptr;
    QLabel* m_lblResolution = nullptr;
    QWidget* m_converterView = nullptr;
    MGProgressIndicator* m_progress = nullptr;
    QLabel* m_lblPercent = nullptr;
    QLabel* m_lblStatus = nullptr;
    QLabel* m_lbl2Status = nullptr;
    MGHoverButton* m_cancelButton = nullptr;
    MGHoverButton* m_satrtTaskButton = nullptr;
    QLabel* m_lblTaskResult = nullptr;
    QLabel* m_imageTaskResult = nullptr;
    QFrame* m_playlistbox = nullptr;
    HMClickTextField* m_playlistNameTxtField = nullptr;
    MGHoverButton* m_disclosureButton = nullptr;
    MGHoverButton* m_deleteButton = nullptr;
    QLabel* m_animationView = nullptr;
    QFrame* m_playlistCountbox = nullptr;
    QLabel* m_playlistCountLable = nullptr;
    QWidget* m_playlistInfoBox = nullptr;
    QLabel* m_firstTitleField = nullptr;
    QLabel* m_secondTitleField = nullptr;
    QLabel* m_taskInfoField = nullptr;
    QFrame* m_linebox = nullptr;
    QFrame* m_bottomLine = nullptr;
};
