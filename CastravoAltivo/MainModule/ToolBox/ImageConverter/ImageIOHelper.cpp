#include "MainModule/ToolBox/ImageConverter/ImageIOHelper.h"

#include "Lumivar/LumivarPictureScaler.h"
#include "Questrel/TranscodeDecoder.h"

#include <QImageReader>

#include <iterator>

namespace {

// Picture types Qt has no reader for here, by extension, with the decoder that reads them.
struct LibavPictureType {
    const char* ext;
    AVCodecID codec;
};
constexpr LibavPictureType kLibavPictureTypes[] = {
    {"psd", AV_CODEC_ID_PSD},      {"jp2", AV_CODEC_ID_JPEG2000}, {"j2k", AV_CODEC_ID_JPEG2000},
    {"jpx", AV_CODEC_ID_JPEG2000}, {"dpx", AV_CODEC_ID_DPX},      {"exr", AV_CODEC_ID_EXR},
    {"pcx", AV_CODEC_ID_PCX},      {"sgi", AV_CODEC_ID_SGI},      {"xwd", AV_CODEC_ID_XWD},
    {"ras", AV_CODEC_ID_SUNRAST},
};

} // namespace

QStringList ImageIOHelper::readableExts()
{
    QStringList out;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const QString ext = QString::fromLatin1(format).toLower();
        if (!out.contains(ext)) {
            out << ext;
        }
    }
    for (const LibavPictureType& type : kLibavPictureTypes) {
        const QString ext = QString::fromLatin1(type.ext);
        if (!out.contains(ext) && avcodec_find_decoder(type.codec)) {
            out << ext;
        }
    }
    return out;
}

QImage ImageIOHelper::readImage(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (!image.isNull()) {
        return image;
    }
    const QuestrelFF::Frame picture = TranscodeDecoder::decodePicture(path);
    if (!picture) {
        return {};
    }
    LumivarPictureScaler scaler;
    return scaler.scaled(picture.get(), QSize(picture->width, picture->height));
}
