/*
 * Describes picture types and reads and writes single pictures. The type table drives the lists of
 * readable and writable types and the lookups by identifier or extension. Reading tries Qt, then
 * libavcodec; writing checks the type against writableTypes() and takes one of four routes: PDF,
 * GIF, JPEG 2000 or a Qt writer. All but the GIF route encode the whole file in memory before
 * AtomicFile::write() sees it, so a failed encoder returns before the path is touched.
 */
#include "MainModule/ToolBox/ImageConverter/ImageIOHelper.h"

#include "Animora/AnimoraWriter.h"
#include "Lumivar/LumivarPictureScaler.h"
#include "Platform/AtomicFile.h"
#include "Questrel/FFmpegHandles.h"
#include "Questrel/TranscodeDecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Picture types Qt has no reader for here, by extension, with the decoder that reads them.
struct LibavPictureType {
    const char* ext;
    AVCodecID codec;
};
// Extensions are compared exactly, so they must be lower case. Those without a row in typeTable(),
// such as dpx or exr, appear in readableExts() but have no identifier, so readableTypes() cannot
// list them.
constexpr LibavPictureType kLibavPictureTypes[] = {
    {"psd", AV_CODEC_ID_PSD},      {"jp2", AV_CODEC_ID_JPEG2000}, {"j2k", AV_CODEC_ID_JPEG2000},
    {"jpx", AV_CODEC_ID_JPEG2000}, {"dpx", AV_CODEC_ID_DPX},      {"exr", AV_CODEC_ID_EXR},
    {"pcx", AV_CODEC_ID_PCX},      {"sgi", AV_CODEC_ID_SGI},      {"xwd", AV_CODEC_ID_XWD},
    {"ras", AV_CODEC_ID_SUNRAST},
};

// These constants key both typeTable() and the choice of writer, so a type with special handling
// must use the same constant in both places.
const QString kJpeg = QStringLiteral("public.jpeg");
const QString kPng = QStringLiteral("public.png");
const QString kGif = QStringLiteral("com.compuserve.gif");
const QString kTiff = QStringLiteral("public.tiff");
const QString kBmp = QStringLiteral("com.microsoft.bmp");
const QString kJpeg2000 = QStringLiteral("public.jpeg-2000");
const QString kPsd = QStringLiteral("com.adobe.photoshop-image");
const QString kPdf = QStringLiteral("com.adobe.pdf");
const QString kIco = QStringLiteral("com.microsoft.ico");
const QString kIcns = QStringLiteral("com.apple.icns");
const QString kPvr = QStringLiteral("public.pvr");
const QString kHeic = QStringLiteral("public.heic");

// The Qt format name that writes a type, when Qt writes it.
QByteArray qtWriterFormat(const QString& identifier)
{
    if (identifier == kJpeg) {
        return "jpeg";
    }
    if (identifier == kPng) {
        return "png";
    }
    if (identifier == kTiff) {
        return "tiff";
    }
    if (identifier == kBmp) {
        return "bmp";
    }
    if (identifier == kIco) {
        return "ico";
    }
    if (identifier == kIcns) {
        return "icns";
    }
    // Covers the types with a writer of their own (GIF, PDF, JPEG 2000) and also ones such as
    // WebP, which writableTypes() therefore leaves out whatever plugins Qt has.
    return {};
}

bool hasLibavDecoder(const QString& ext)
{
    return std::any_of(std::begin(kLibavPictureTypes), std::end(kLibavPictureTypes), [&](const LibavPictureType& type) {
        // A row alone is not enough: libavcodec builds differ in the decoders they include, so the
        // decoder is looked up at run time.
        return ext == QLatin1String(type.ext) && avcodec_find_decoder(type.codec);
    });
}

// Returns false in every case, so a failing function can report and leave in one statement.
// `error` may be null.
bool setError(QString* error, const QString& text)
{
    if (error) {
        *error = text;
    }
    return false;
}

QImage flattenedOnWhite(const QImage& image)
{
    if (!image.hasAlphaChannel()) {
        return image;
    }
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    // The default source-over mode blends by alpha: black at alpha 128 lands on white as about
    // 127.
    painter.drawImage(0, 0, image);
    return flat;
}

bool writePdf(const QImage& image, const QString& path, QString* error)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    {
        // One page at the picture's size, one point per pixel.
        QPdfWriter pdf(&buffer);
        // At 72 dots per inch one painter unit is one point, so the rectangle drawn below in
        // pixels covers the page exactly: 800 by 600 pixels fill a page of 800 by 600 points.
        pdf.setResolution(72);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        // ExactMatch keeps the picture's own size instead of snapping to a standard paper size
        // close to it.
        if (!pdf.setPageSize(QPageSize(QSizeF(image.size()), QPageSize::Point, QString(), QPageSize::ExactMatch))) {
            return setError(error, QStringLiteral("The PDF page could not be sized to the picture."));
        }
        QPainter painter;
        if (!painter.begin(&pdf)) {
            return setError(error, QStringLiteral("The PDF file could not be started."));
        }
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(image.size())), image);
        // Ending the painter writes the rest of the document into the buffer; `data` is complete
        // only after this.
        painter.end();
    }
    return AtomicFile::write(path, data, error);
}

bool writeGif(const QImage& image, const QString& path, QString* error)
{
    // This format fixes the byte order as R, G, B, A on any machine, unlike ARGB32, whose byte
    // order depends on the processor.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    AnimoraRgbaFrame frame;
    frame.width = rgba.width();
    frame.height = rgba.height();
    frame.bytesPerLine = static_cast<int>(rgba.bytesPerLine());
    // Copies the pixels, line padding included, which is why bytesPerLine goes along with them.
    frame.pixels = QByteArray(reinterpret_cast<const char*>(rgba.constBits()), rgba.sizeInBytes());
    return AnimoraWriter::writeFrames({frame}, 0.1, path, error);
}

bool writeJpeg2000(const QImage& image, const QString& path, QString* error)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_JPEG2000);
    if (!codec) {
        return setError(error, QStringLiteral("This system has no JPEG 2000 encoder."));
    }
    // The encoder takes no alpha: transparent parts come out white.
    const QImage src = flattenedOnWhite(image).convertToFormat(QImage::Format_RGB888);
    QuestrelFF::CodecContext context(avcodec_alloc_context3(codec));
    QuestrelFF::Frame frame(av_frame_alloc());
    QuestrelFF::Packet packet(av_packet_alloc());
    if (!context || !frame || !packet) {
        return setError(error, QStringLiteral("Out of memory while encoding JPEG 2000."));
    }
    context->width = src.width();
    context->height = src.height();
    context->pix_fmt = AV_PIX_FMT_RGB24;
    // libavcodec will not open a video encoder without a time base, even for a single still.
    context->time_base = AVRational{1, 25};
    int rc = avcodec_open2(context.get(), codec, nullptr);
    if (rc < 0) {
        return setError(error,
                        QStringLiteral("The JPEG 2000 encoder could not start: %1").arg(QuestrelFF::errorText(rc)));
    }
    // Size and format must be set before av_frame_get_buffer(), which works out the planes from
    // them.
    frame->width = src.width();
    frame->height = src.height();
    frame->format = context->pix_fmt;
    rc = av_frame_get_buffer(frame.get(), 0);
    if (rc < 0) {
        return setError(error, QStringLiteral("Out of memory while encoding JPEG 2000."));
    }
    // Rows are copied one at a time because the two sides pad them differently. At a width of 5 a
    // row has 15 bytes of pixels, but QImage lines take 16 and the frame's linesize follows its
    // own alignment.
    const int rowBytes = src.width() * 3;
    for (int y = 0; y < src.height(); ++y) {
        std::copy_n(src.constScanLine(y), rowBytes, frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0]);
    }
    QByteArray data;
    rc = avcodec_send_frame(context.get(), frame.get());
    if (rc >= 0) {
        // A null frame tells the encoder that no more input follows. Without it the loop below
        // would end in "try again" rather than end of file.
        rc = avcodec_send_frame(context.get(), nullptr);
    }
    while (rc >= 0) {
        rc = avcodec_receive_packet(context.get(), packet.get());
        if (rc < 0) {
            break;
        }
        data.append(reinterpret_cast<const char*>(packet->data), packet->size);
        av_packet_unref(packet.get());
    }
    // The loop leaves `rc` negative either way, and a failed send skips it with its own code. Only
    // end of file with some data collected counts as success.
    if (rc != AVERROR_EOF || data.isEmpty()) {
        return setError(error, QStringLiteral("The JPEG 2000 encoder failed: %1").arg(QuestrelFF::errorText(rc)));
    }
    return AtomicFile::write(path, data, error);
}

} // namespace

// Built on the first call, which C++ makes thread-safe, and constant afterwards. Order matters
// inside a row too, since preferredExtension() takes the first extension. A row does not promise
// that the type can be read or written on this system.
const QList<ImageIOType>& ImageIOHelper::typeTable()
{
    static const QList<ImageIOType> table = {
        {kJpeg, {"jpeg", "jpg", "jpe"}, QStringLiteral("JPEG image")},
        {kPng, {"png"}, QStringLiteral("PNG image")},
        {kGif, {"gif"}, QStringLiteral("GIF image")},
        {kTiff, {"tiff", "tif"}, QStringLiteral("TIFF image")},
        {kBmp, {"bmp", "dib"}, QStringLiteral("Windows bitmap image")},
        {kJpeg2000, {"jp2", "j2k", "jpf", "jpx", "j2c"}, QStringLiteral("JPEG 2000 image")},
        {kPsd, {"psd"}, QStringLiteral("Photoshop image")},
        {kPdf, {"pdf"}, QStringLiteral("PDF document")},
        {QStringLiteral("org.webmproject.webp"), {"webp"}, QStringLiteral("WebP image")},
        {QStringLiteral("public.pbm"), {"pbm", "pgm", "ppm"}, QStringLiteral("Portable bitmap image")},
        {QStringLiteral("public.xbitmap-image"), {"xbm"}, QStringLiteral("X bitmap image")},
        {QStringLiteral("public.xpixmap-image"), {"xpm"}, QStringLiteral("X pixmap image")},
        {QStringLiteral("com.truevision.tga-image"), {"tga"}, QStringLiteral("Targa image")},
        {QStringLiteral("public.svg-image"), {"svg", "svgz"}, QStringLiteral("SVG image")},
        {kIco, {"ico", "cur"}, QStringLiteral("Windows icon image")},
        {kIcns, {"icns"}, QStringLiteral("Icon image")},
        {kPvr, {"pvr"}, QStringLiteral("PVR texture")},
        {kHeic, {"heic", "heif"}, QStringLiteral("HEIF image")},
    };
    return table;
}

QStringList ImageIOHelper::readableTypes()
{
    QStringList qtFormats;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        qtFormats << QString::fromLatin1(format).toLower();
    }
    QStringList out;
    for (const ImageIOType& type : typeTable()) {
        if (type.identifier == kPdf) {
            continue; // written, never read as a picture
        }
        // One readable extension is enough for the whole type: JPEG 2000 counts through "jp2"
        // although "jpf" has no libavcodec row.
        const bool readable = std::any_of(type.exts.begin(), type.exts.end(), [&](const QString& ext) {
            return qtFormats.contains(ext) || hasLibavDecoder(ext);
        });
        if (readable) {
            out << type.identifier;
        }
    }
    return out;
}

QStringList ImageIOHelper::writableTypes()
{
    const QList<QByteArray> qtFormats = QImageWriter::supportedImageFormats();
    QStringList out;
    for (const ImageIOType& type : typeTable()) {
        const QByteArray format = qtWriterFormat(type.identifier);
        // GIF and PDF do not depend on Qt's image plugins and are always listed; the others depend
        // on what is installed at run time.
        const bool writable = (!format.isEmpty() && qtFormats.contains(format)) || type.identifier == kGif ||
                              type.identifier == kPdf ||
                              (type.identifier == kJpeg2000 && avcodec_find_encoder(AV_CODEC_ID_JPEG2000));
        if (writable) {
            out << type.identifier;
        }
    }
    return out;
}

// writeImageFile() does not consult this list, and writableTypes() may still name ICO or ICNS when
// Qt can write them, so whoever offers output types has to subtract these.
QStringList ImageIOHelper::unsupportedTypes()
{
    return {kIco, kIcns, kPvr, kHeic};
}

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
        // An extension Qt already reads is not added again.
        if (!out.contains(ext) && avcodec_find_decoder(type.codec)) {
            out << ext;
        }
    }
    return out;
}

QString ImageIOHelper::ImageIOLocalizedString(const QString& identifier)
{
    for (const ImageIOType& type : typeTable()) {
        if (type.identifier == identifier) {
            return type.displayName;
        }
    }
    return identifier;
}

QString ImageIOHelper::preferredExtension(const QString& identifier)
{
    for (const ImageIOType& type : typeTable()) {
        if (type.identifier == identifier) {
            // value(0) gives an empty string rather than failing on an empty list. JPEG yields
            // "jpeg", not "jpg".
            return type.exts.value(0);
        }
    }
    return {};
}

QString ImageIOHelper::typeForExtension(const QString& ext)
{
    // "JPG" finds public.jpeg, but a leading dot is not stripped, so ".jpg" finds nothing.
    const QString lower = ext.toLower();
    for (const ImageIOType& type : typeTable()) {
        if (type.exts.contains(lower)) {
            return type.identifier;
        }
    }
    return {};
}

QImage ImageIOHelper::readImage(const QString& path)
{
    QImageReader reader(path);
    // Must be set before read(), or a photo stored sideways with an orientation tag would come out
    // unturned.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (!image.isNull()) {
        return image;
    }
    // Any failure in Qt leads here, whatever the extension, so a file Qt knows but cannot decode
    // gets a second try.
    const QuestrelFF::Frame picture = TranscodeDecoder::decodePicture(path);
    if (!picture) {
        return {};
    }
    LumivarPictureScaler scaler;
    // Asks for the frame's own size, so the scaler serves to convert the decoded frame to a
    // QImage, not to resize it.
    return scaler.scaled(picture.get(), QSize(picture->width, picture->height));
}

bool ImageIOHelper::writeImageFile(const QImage& image, const QString& path, const QString& identifier, double quality,
                                   QString* error)
{
    if (image.isNull()) {
        return setError(error, QStringLiteral("There is no picture to write."));
    }
    // Past this check and the three special types below, qtWriterFormat() is sure to return a
    // format name.
    if (!writableTypes().contains(identifier)) {
        return setError(error, QStringLiteral("Pictures cannot be written as %1.").arg(identifier));
    }
    if (identifier == kPdf) {
        return writePdf(image, path, error);
    }
    if (identifier == kGif) {
        return writeGif(image, path, error);
    }
    if (identifier == kJpeg2000) {
        return writeJpeg2000(image, path, error);
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, qtWriterFormat(identifier));
    // Maps 0..1 to Qt's 0..100, so 0.85 gives 85. The clamp also keeps out negative values, as Qt
    // takes -1 to mean its default quality.
    writer.setQuality(static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100.0)));
    // JPEG has no alpha: transparent parts come out white, not black.
    if (!writer.write(identifier == kJpeg ? flattenedOnWhite(image) : image)) {
        return setError(error, QStringLiteral("The picture could not be encoded: %1").arg(writer.errorString()));
    }
    return AtomicFile::write(path, data, error);
}
