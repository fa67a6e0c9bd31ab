// Conversion rows in their states: ready with its choosers open, waiting, converting, paused,
// failed, successful, and a merge chain of three, each on the list's row background.

#include "RowsPage.h"

#include "GalleryDrawing.h"

#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "DataModule/Converter/View/MediaItemCell.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Platform/AppPaths.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/ProgramInfo.h"
#include "Questrel/QVFourCC.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatItem.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QStandardItemModel>

namespace {

// Used both as the item's format id and to look up the default settings, so the two cannot drift
// apart.
constexpr int32_t kMP4FormatId = 47;

} // namespace

// Puts the item together from stream descriptions written here instead of probing a file; the
// media path is only text and nothing is opened at it. The format's default settings are copied in
// last, into the item's own encode parameters.
std::shared_ptr<IM_MediaItem> gallerySampleItem(const QString& name, int audioTracks)
{
    auto program = std::make_shared<ProgramInfo>();
    // In seconds: 12 * 60 + 34 = 754.
    program->mediaLength = 754;
    VideoStreamInfo video;
    video.fourCC = QVFourCC("H264");
    video.bitRate = 4000000;
    video.videoSrcInfo = {1920, 1080, 29.97};
    program->videoStreamInfos.append(video);
    const char* const languages[] = {"eng", "fre", "ger"};
    // Track ids start at 1 and the languages repeat after three, so a fourth track would have id 4
    // and be "eng" again. Up to eight tracks keep clear of the subtitle's id 9.
    for (int i = 0; i < audioTracks; ++i) {
        AudioStreamInfo audio;
        audio.ID = i + 1;
        // The code has four characters, so the three-letter name is filled up with a space.
        audio.fourCC = QVFourCC("AAC ");
        audio.bitRate = 160000;
        audio.language = QString::fromLatin1(languages[i % 3]);
        audio.audioInfo = {48000, 2};
        program->audioStreamInfos.append(audio);
    }
    SubPicStreamInfo subtitle;
    subtitle.ID = 9;
    subtitle.fourCC = QVFourCC("SRT ");
    subtitle.languageDesc = QStringLiteral("eng");
    program->subPicStreamInfos.append(subtitle);
    auto item = std::make_shared<IM_MediaItem>(program, nullptr);
    item->setMediaPath(QStringLiteral("/home/user/Videos/%1.mkv").arg(name));
    item->setDstTitle(name);
    item->setFormatId(kMP4FormatId);
    // Looked up on the first call and kept for all later ones, a null result included. Without a
    // catalogue or the format in it, the item still carries the format id but not the default
    // settings.
    static EncFormatMgr* formats =
        EncFormatMgr::sharedManager(AppPaths::resourcesDir() + QStringLiteral("/") + kBuiltInFormatFileName,
                                    QDir::tempPath() + QStringLiteral("/gallery-") + kCustomFormatFileName);
    if (formats) {
        if (const auto format = formats->formatItemForID(kMP4FormatId)) {
            format->getDefaultSettings(item->encodeParam());
        }
    }
    return item;
}

namespace {

// Ties a caption to its row controller. The shared pointer keeps the controller, and the view got
// from it, alive until the painting loop has used them.
struct Sample {
    QString caption;
    std::shared_ptr<MediaItemViewCtr> row;
};

} // namespace

bool renderRowsPage(const QString& output)
{
    QList<Sample> samples;
    // Stores the row and also returns it, so a state set by the caller afterwards shows up in the
    // list: both pointers lead to the same controller.
    const auto add = [&](const QString& caption, const QString& name, int audioTracks) {
        auto row = std::make_shared<MediaItemViewCtr>(gallerySampleItem(name, audioTracks));
        row->setAudioTrackList();
        row->initSubtitleStreams();
        row->convertButton()->setEnabled(true);
        samples.append({caption, row});
        return row;
    };
    auto ready = add(QStringLiteral("Ready, choosers open below"), QStringLiteral("Harbour at dawn"), 2);
    // The status values are single bits, matched to the captions here: 2 waiting, 4 converting, 8
    // failed, 16 paused and 32 successful.
    add(QStringLiteral("Waiting"), QStringLiteral("Street market"), 1)->setConverterStatus(2);
    auto converting = add(QStringLiteral("Converting, 42 %"), QStringLiteral("Mountain pass"), 1);
    converting->setConverterStatus(4);
    converting->updateConvertProgress(42, 210);
    auto paused = add(QStringLiteral("Paused"), QStringLiteral("Rainy evening"), 1);
    // The row first converts and receives progress and only then pauses, so it is drawn as stopped
    // at 63 instead of as a row that never started.
    paused->setConverterStatus(4);
    paused->updateConvertProgress(63, 95);
    paused->setConverterStatus(16);
    add(QStringLiteral("Failed"), QStringLiteral("Old tape"), 1)->setConverterStatus(8);
    add(QStringLiteral("Successful"), QStringLiteral("Birthday"), 1)->setConverterStatus(32);
    for (int i = 0; i < 3; ++i) {
        auto row = add(QStringLiteral("Merge chain, row %1 of 3").arg(i + 1), QStringLiteral("Part %1").arg(i + 1), 1);
        row->setMergerAll(true);
        // The type tells the row's place in the chain: 0 for the first, 1 for one in between, 2
        // for the last.
        row->setMediaItemType(i == 0 ? 0 : (i == 2 ? 2 : 1));
    }
    ready->setIsSelected(true);

    const int rowHeight = samples.first().row->view()->height();
    const int rowWidth = samples.first().row->view()->width();
    // All rows are taken to be as large as the first. Of the extra 22 pixels, 18 hold the caption
    // above the row and 4 separate it from the next one.
    const int step = rowHeight + 22;
    // Nine rows plus 280 pixels for the choosers at the bottom: with rows 80 high the step is 102
    // and the page 20 + 918 + 280 = 1218 high.
    QImage page(rowWidth + 40, 20 + static_cast<int>(samples.size()) * step + 280, QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor(0x22, 0x22, 0x24));
    QPainter painter(&page);
    // One dummy index serves every row; what differs between them comes from the controller,
    // rectangle and state given to the cell before each paint.
    QStandardItemModel model(1, 1);
    MediaItemCell cell;
    int y = 20;
    for (const Sample& sample : samples) {
        galleryCaption(painter, {20, y + 12}, sample.caption);
        QStyleOptionViewItem option;
        option.rect = QRect(20, y + 18, rowWidth, rowHeight);
        option.state = sample.row == ready ? QStyle::State_Selected : QStyle::State_None;
        cell.setCustomViewCtr(sample.row.get(), nullptr);
        cell.paint(&painter, option, model.index(0, 0));
        QWidget* view = sample.row->view();
        // The cell has already painted the row background. Translucency is set before the view is
        // first shown, and the render below draws only its children, so the view does not fill
        // over that background.
        view->setAttribute(Qt::WA_TranslucentBackground);
        view->show();
        QApplication::processEvents();
        view->render(&painter, option.rect.topLeft(), QRegion(), QWidget::DrawChildren);
        y += step;
    }

    // The ready row's two choosers as they open under their pull-downs.
    galleryCaption(painter, {20, y + 12}, QStringLiteral("Audio tracks and subtitles of the ready row"));
    QWidget* audio = ready->audioTrackWindow();
    QWidget* subtitles = ready->subtitleWindow();
    const QPoint audioAt(20, y + 20);
    // Starts 20 pixels to the right of the audio chooser, whatever its width: 20 for the margin,
    // the width, and 20 for the gap.
    const QPoint subtitlesAt(40 + audio->width(), y + 20);
    // The popup colour goes down first, so transparent parts of the chooser pictures show it and
    // not the page.
    painter.fillRect(QRect(audioAt, audio->size()), ThemeColor::popWinBackgroundColor().color());
    painter.fillRect(QRect(subtitlesAt, subtitles->size()), ThemeColor::popWinBackgroundColor().color());
    painter.drawImage(audioAt, paintedPicture(*audio));
    painter.drawImage(subtitlesAt, paintedPicture(*subtitles));
    audio->hide();
    subtitles->hide();
    painter.end();
    return page.save(output);
}
