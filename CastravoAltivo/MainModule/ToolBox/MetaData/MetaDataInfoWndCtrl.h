#pragma once

#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "MainModule/ToolBox/CustomLevelIndicatorDelegate.h"
#include "MainModule/ToolBox/MetaData/MTWebImageViewDelegate.h"
#include "MainModule/ToolBox/MetaData/MetaDataPullDownState.h"
#include "Tagravel/MediaFileItemDelegate.h"

#include <QObject>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>

class CustomLevelIndicator;
class IM_MediaItem;
class MaxLengthFormatter;
class MTWebImageView;
class TSTTextGrowth;
class TSTTokenGrowth;
class QScrollArea;
class MediaFileItem;
class MediaMetaData;
class MediaMetaSearcher;
class MGComboBoxCell;
class MGHoverButton;
class ModalRunDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QTimer;
class QWidget;
class SimpleHUDView;

// The metadata editor "Fix Video Metadata". The form is the model: it holds every control's value
// and moves values between itself and the tag records (the media item's tags, ID3Info, and the tag
// service's video and audio records); the window's fields show the form and write edits back into
// it. Style 1 (file editor) reads a chosen file's tags through the tag service and saves them into
// the file; style 0 (item editor) edits a conversion item's tags and never writes its source.
// The window is made on first access and owned here. GUI thread only; the tag service's file item
// reports on the GUI thread.
class MetaDataInfoWndCtrl : public QObject,
                            public MediaFileItemDelegate,
                            public MGPullDownButtonDelegate,
                            public CustomLevelIndicatorDelegate,
                            public MTWebImageViewDelegate {
    Q_OBJECT
public:
    // mediaFileStatu values.
    enum FileStatus : uint32_t {
        FileStatusNone = 0,
        FileStatusLoadRequested = 1,
        FileStatusStarted = 2,
        FileStatusLoaded = 3,
        FileStatusLoadFailed = 4,
        FileStatusSaving = 5,
        FileStatusSaved = 6,
        FileStatusSaveFailed = 7,
    };
    // The busy overlay goes by itself after this long, in case an answer never comes.
    static constexpr int kMaskTimeoutMs = 30000;
    // The description and comment texts hold at most this many characters.
    static constexpr int32_t kMaxTextLength = 250;

    // Asks for one file to open, with the allowed extensions; empty when cancelled. The default
    // is the platform's open panel.
    using OpenPanel = std::function<QString(QWidget* parent, const QStringList& extensions)>;

    // One member per control of the window.
    struct Form {
        QString path;
        MetaDataPullDownState language;
        MetaDataPullDownState kind;
        QString name;
        QString season;
        QString episode;
        QString artist;
        QString album;
        QString albumArtist;
        QString year;
        QString trackNumber;
        QString trackCount;
        QString discNumber;
        QString discCount;
        QString audioComment;
        QString episodeName;
        QStringList actors;
        QStringList directors;
        QStringList screenwriters;
        QString tagline;
        QString description;
        QString comment;
        MetaDataPullDownState contentRating;
        MetaDataPullDownState definition;
        QString bitRate; // shown, never edited
        int32_t ratingLevel = 0;
        QString genre;
        QString releaseDate;
        QString artworkPath; // the artwork view's local path or web address
    };

    // 1 file editor, 0 item editor.
    explicit MetaDataInfoWndCtrl(uint32_t style, QObject* parent = nullptr);
    ~MetaDataInfoWndCtrl() override;

    // The editor's window, made (and its first load started) on first access.
    ModalRunDialog* window();
    // Runs the window modally until it closes.
    void runModal();
    void setOpenPanel(OpenPanel panel) { m_openPanel = std::move(panel); }
    // The cover button's panel; the default starts in the user's Pictures folder.
    void setCoverPanel(OpenPanel panel) { m_coverPanel = std::move(panel); }
    // The picture at opening, handed back on Cancel.
    void setOriginImage(const QVariant& image) { m_originImage = image; }
    QVariant originImage() const { return m_originImage; }

    // Window actions.
    void load();
    void loadMediaMetaDataWithPath(const QString& path);
    void save();
    void ok();
    void cancel();
    // The cover button: a picture file for the artwork view.
    void clickAddCover();
    // The rating indicator: a new level is stored and counts as an edit.
    void clickRating();
    // A number field's text that is no number: the alert; "Discard Change" puts the field's
    // previous value back, "OK" keeps the text.
    void controlDidFailToFormatString(QLineEdit* field, const QString& text);

    // Online search: the Search button's action, the query for the current form (the blocking
    // search runs on a pool worker; its answer comes back on the GUI thread), applying the
    // selected result, and dropping the list.
    void search();
    static bool isKeywordValid(const QString& keyword);
    void fullSearch();
    void singleSearch();
    void clearSearchList();
    QList<std::shared_ptr<MediaMetaData>> tableDataSource() const { return m_tableDataSource; }
    // A result row's text: the title (the series name for TV results) and "(year)".
    QString resultRowTitle(int row) const;
    QString lastSearchKeyWord() const { return m_lastSearchKeyWord; }
    QString lastSearchKind() const { return m_lastSearchKind; }

    uint32_t mediaFileStatu() const { return m_mediaFileStatu; }
    void setMediaFileStatu(uint32_t status);
    bool metaDataChanged() const { return m_metaDataChanged; }
    void setMetaDataChanged(bool changed);
    bool fileLoaded() const { return m_fileLoaded; }
    bool isCanceled() const { return m_canceled; }
    std::shared_ptr<MediaFileItem> mediaFileItem() const { return m_mediaFileItem; }

    // The error texts of the file item's failure codes.
    QString errMsg(int32_t code) const;

    void addMaskEffectWithTitle(const QString& title);
    SimpleHUDView* maskView() const { return m_maskView; }
    QTimer* maskTimer() const { return m_maskTimer; }

    // The controls, for the gallery and the tests; null before the window exists.
    QLineEdit* pathField() const { return m_pathField; }
    MGHoverButton* chooseFileButton() const { return m_chooseButton; }
    QLineEdit* nameField() const { return m_nameField; }
    QLineEdit* seasonField() const { return m_seasonField; }
    QLineEdit* episodeField() const { return m_episodeField; }
    QLineEdit* episodeNameField() const { return m_episodeNameField; }
    QLineEdit* artistField() const { return m_artistField; }
    QLineEdit* albumField() const { return m_albumField; }
    QLineEdit* albumArtistField() const { return m_albumArtistField; }
    QLineEdit* yearField() const { return m_yearField; }
    QLineEdit* trackNumberField() const { return m_trackNumberField; }
    QLineEdit* trackCountField() const { return m_trackCountField; }
    QLineEdit* discNumberField() const { return m_discNumberField; }
    QLineEdit* discCountField() const { return m_discCountField; }
    QLineEdit* audioCommentField() const { return m_audioCommentField; }
    QLabel* bitRateField() const { return m_bitRateField; }
    CustomLevelIndicator* ratingIndicator() const { return m_ratingIndicator; }
    TSTTokenGrowth* actorsField() const { return m_actorsField; }
    TSTTokenGrowth* directorsField() const { return m_directorsField; }
    TSTTokenGrowth* screenwritersField() const { return m_screenwritersField; }
    QLineEdit* taglineField() const { return m_taglineField; }
    TSTTextGrowth* descriptionField() const { return m_descriptionField; }
    TSTTextGrowth* commentField() const { return m_commentField; }
    QLabel* commentLabel() const { return m_commentLabel; }
    QWidget* videoView() const { return m_videoView; }
    QWidget* audioView() const { return m_audioView; }
    MGPullDownButton* languagePullDown() const { return m_languagePullDown; }
    MGPullDownButton* kindPullDown() const { return m_kindPullDown; }
    MGPullDownButton* contentRatingPullDown() const { return m_contentRatingPullDown; }
    MGPullDownButton* definitionPullDown() const { return m_definitionPullDown; }
    MTWebImageView* artworkView() const { return m_artworkView; }
    MGHoverButton* coverButton() const { return m_coverButton; }
    MGComboBoxCell* genreComboBox() const { return m_genreComboBox; }
    QLineEdit* releaseDateField() const { return m_releaseDateField; }
    MGHoverButton* searchButton() const { return m_searchButton; }
    QListWidget* resultTable() const { return m_resultTable; }
    MGHoverButton* actionButton() const { return m_actionButton; }
    MGHoverButton* cancelButton() const { return m_cancelButton; }

    void mediaFileDidStart(MediaFileItem& item) override;
    void mediaFileLoadFinish(MediaFileItem& item) override;
    void mediaFileSaveFinish(MediaFileItem& item) override;
    void mediaFileDidFailed(MediaFileItem& item, const MediaFileError& error) override;

    uint32_t style() const { return m_style; }
    Form& form() { return m_form; }
    const Form& form() const { return m_form; }
    int32_t audioBitRate() const { return m_audioBitRate; }
    int32_t rating() const { return m_rating; }
    // The file type the kind menu was last set for (toggleMediaFileType): 1 audio, 2 video, 0 none.
    int32_t mediaFileType() const { return m_fileType; }

    // Not owned. It may implement MetaDataInfoShowNameDelegate.
    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    QObject* delegate() const { return m_delegate; }

    // The conversion item edited in the item editor; also fills the form from its tags.
    void setMediaItem(std::shared_ptr<IM_MediaItem> item);
    std::shared_ptr<IM_MediaItem> mediaItem() const { return m_mediaItem; }
    QString originName() const { return m_originName; }

    void updateDetailsWithIMMediaItem(IM_MediaItem* item);
    void collectDetailsWithIMMediaItem(IM_MediaItem* item);
    void updataDetailsWithMetadata(const std::shared_ptr<MediaMetaData>& record);
    void collectDetailsWithMetadata(const std::shared_ptr<MediaMetaData>& record);

    // The display name made from the form, or null.
    QString generateFileName();
    // Sets the media item's display name and tells the delegate, when it listens.
    void excuteShowNameDidChanged(const QString& name);

    // The kind menu's items for a read file's type; false (nothing changed) for other types.
    virtual bool toggleMediaFileType(int32_t fileType);
    // Shows the fields of the selected kind and refreshes the rating menu.
    void typeChanged();
    void refreshContentRatingMenu();
    void setRating(int32_t level);

    static QString filterDVDTitle(const QString& title);
    static QString getLocalizedGenre(const QString& genre);
    static uint32_t tagForResolutionString(const QString& resolution, int32_t defaultTag);
    static int32_t mediaMetaTypeForVKind(int32_t kind);
    static uint32_t tagForMediaMetaType(int32_t mediaType, uint32_t fileType);

    void removeMaskEffect();
    // Sets the item's picture (when the window is not on screen) and tells a listening delegate.
    void excuteID3PictureDidChange(const QVariant& picture);

    void titleDidChange(const Notification& notification) override;
    void levelIndicatorIntValueDidChange(const Notification& notification) override;
    void imageDidLoaded(const QImage& image) override;
    void imagePathDidChange(const Notification& notification) override;

protected:
    // The text fields get no context menu from the mouse.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Shows the form in the window's fields (the form has just been filled).
    virtual void scrolltoTop();
    // The picture file to store with the tags: the artwork view's (a new file of a shown picture,
    // else an address not fetched yet); before the window exists the artwork path as it is.
    virtual QString saveImage();

private:
    void selectDefinition(int32_t tag);
    void windowDidLoad();
    void buildWindow();
    void showKindFields();
    void removeMediaFileItem();
    void closeSheetWindow();
    QRect windowFrame() const;
    void bindField(QLineEdit* field, QString Form::*member);
    void bindNumberField(QLineEdit* field, QString Form::*member);
    void bindText(TSTTextGrowth* field, QString Form::*member);
    void bindTokens(TSTTokenGrowth* field, QStringList Form::*member);
    void growingFieldDidMove(QWidget* field, const QRect& oldFrame, const QRect& newFrame);
    void showPullDown(MGPullDownButton* button, const MetaDataPullDownState& state);
    void buildVideoView(QWidget* parent);
    void buildAudioView(QWidget* parent);
    void searchDidFinish(const QList<std::shared_ptr<MediaMetaData>>& results);
    void reloadResultTable();
    void tableViewSelectionDidChange();

    const uint32_t m_style;
    Form m_form;
    std::shared_ptr<IM_MediaItem> m_mediaItem;
    QPointer<QObject> m_delegate;
    QString m_originName;
    int32_t m_fileType = 0;
    int32_t m_rating = 0;
    int32_t m_audioBitRate = 0;

    std::shared_ptr<MediaFileItem> m_mediaFileItem;
    uint32_t m_mediaFileStatu = FileStatusNone;
    QVariant m_originImage;
    bool m_canceled = false;
    bool m_bAudio = false;
    bool m_metaDataChanged = false;
    bool m_fileLoaded = false;
    bool m_showingForm = false;
    OpenPanel m_openPanel;
    OpenPanel m_coverPanel;
    bool m_inFormatAlert = false;
    QHash<QLineEdit*, QString> m_acceptedText; // the number fields' last accepted values
    MediaMetaSearcher* m_mediaMetaSearcher = nullptr; // the shared searcher, not owned
    QList<std::shared_ptr<MediaMetaData>> m_tableDataSource;
    bool m_hasResultList = false;
    QString m_lastSearchKeyWord;
    QString m_lastSearchKind;

    ModalRunDialog* m_window = nullptr; // owned (deleted with this controller)
    QLineEdit* m_pathField = nullptr;
    MGHoverButton* m_chooseButton = nullptr;
    QLabel* m_chooseLabel = nullptr;
    QLineEdit* m_nameField = nullptr;
    MGHoverButton* m_searchButton = nullptr;
    QListWidget* m_resultTable = nullptr;
    QLabel* m_seasonLabel = nullptr;
    QLineEdit* m_seasonField = nullptr;
    QLabel* m_episodeLabel = nullptr;
    QLineEdit* m_episodeField = nullptr;
    QWidget* m_videoView = nullptr;
    QLineEdit* m_episodeNameField = nullptr;
    QWidget* m_audioView = nullptr;
    QLineEdit* m_artistField = nullptr;
    QLineEdit* m_albumField = nullptr;
    QLineEdit* m_albumArtistField = nullptr;
    QLineEdit* m_yearField = nullptr;
    QLineEdit* m_trackNumberField = nullptr;
    QLineEdit* m_trackCountField = nullptr;
    QLineEdit* m_discNumberField = nullptr;
    QLineEdit* m_discCountField = nullptr;
    QLineEdit* m_audioCommentField = nullptr;
    QLabel* m_bitRateField = nullptr;
    CustomLevelIndicator* m_ratingIndicator = nullptr;
    TSTTokenGrowth* m_actorsField = nullptr;
    TSTTokenGrowth* m_directorsField = nullptr;
    TSTTokenGrowth* m_screenwritersField = nullptr;
    QLineEdit* m_taglineField = nullptr;
    TSTTextGrowth* m_descriptionField = nullptr;
    TSTTextGrowth* m_commentField = nullptr;
    QLabel* m_commentLabel = nullptr;
    QScrollArea* m_tagScrollView = nullptr;
    QWidget* m_videoPublishView = nullptr;
    QWidget* m_audioPublishView = nullptr;
    QLabel* m_genreLabel = nullptr;
    QLabel* m_releaseDateLabel = nullptr;
    MGPullDownButton* m_languagePullDown = nullptr;
    MGPullDownButton* m_kindPullDown = nullptr;
    MGPullDownButton* m_contentRatingPullDown = nullptr;
    MGPullDownButton* m_definitionPullDown = nullptr;
    MTWebImageView* m_artworkView = nullptr;
    MGHoverButton* m_coverButton = nullptr;
    MaxLengthFormatter* m_audioCommentFormatter = nullptr;
    MaxLengthFormatter* m_commentFormatter = nullptr;
    MaxLengthFormatter* m_descriptionFormatter = nullptr;
    MGComboBoxCell* m_genreComboBox = nullptr;
    QLineEdit* m_releaseDateField = nullptr;
    MGHoverButton* m_actionButton = nullptr;
    MGHoverButton* m_cancelButton = nullptr;
    SimpleHUDView* m_maskView = nullptr;
    QTimer* m_maskTimer = nullptr;
};
