#pragma once

#include "MainModule/ToolBox/MetaData/MetaDataPullDownState.h"
#include "Tagravel/MediaFileItemDelegate.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>

class IM_MediaItem;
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
class MetaDataInfoWndCtrl : public QObject, public MediaFileItemDelegate {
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
    // The picture at opening, handed back on Cancel.
    void setOriginImage(const QVariant& image) { m_originImage = image; }
    QVariant originImage() const { return m_originImage; }

    // Window actions.
    void load();
    void loadMediaMetaDataWithPath(const QString& path);
    void save();
    void ok();
    void cancel();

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

protected:
    // Shows the form in the window's fields (the form has just been filled).
    virtual void scrolltoTop();
    // The picture file to store with the tags: until a picture view exists, the artwork path when
    // it names a local file, a web address as it is, else null.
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
    QLabel* m_kindLabel = nullptr;
    MGComboBoxCell* m_genreComboBox = nullptr;
    QLineEdit* m_releaseDateField = nullptr;
    MGHoverButton* m_actionButton = nullptr;
    MGHoverButton* m_cancelButton = nullptr;
    SimpleHUDView* m_maskView = nullptr;
    QTimer* m_maskTimer = nullptr;
};
