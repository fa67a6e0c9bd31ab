#pragma once

#include "MainModule/ToolBox/MetaData/MetaDataPullDownState.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class IM_MediaItem;
class MediaMetaData;

// The metadata editor's controller. This part holds the form as plain state and moves values
// between it and the tag records: the media item's tags (ID3Info), and the tag service's video
// and audio records. The window's steps (showing the kind's fields, scrolling, the busy overlay,
// the artwork view) are small virtual steps a window subclass fills in. GUI thread only.
class MetaDataInfoWndCtrl : public QObject {
    Q_OBJECT
public:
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
        QString bitRate;     // shown, never edited
        int32_t ratingLevel = 0;
        QString genre;
        QString releaseDate;
        QString artworkPath; // the artwork view's local path or web address
    };

    // 1 file editor, 0 item editor.
    explicit MetaDataInfoWndCtrl(uint32_t style, QObject* parent = nullptr);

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

protected:
    virtual void scrolltoTop() {}
    virtual void removeMaskEffect() {}
    // The picture file to store with the tags: until a picture view exists, the artwork path when
    // it names a local file, a web address as it is, else null.
    virtual QString saveImage();

private:
    void selectDefinition(int32_t tag);

    const uint32_t m_style;
    Form m_form;
    std::shared_ptr<IM_MediaItem> m_mediaItem;
    QPointer<QObject> m_delegate;
    QString m_originName;
    int32_t m_fileType = 0;
    int32_t m_rating = 0;
    int32_t m_audioBitRate = 0;
};
