/*
 * Guesses the character set of a text from its bytes. A byte order mark decides at once; otherwise
 * uchardet judges the bytes, and UTF-8 stands in when it fails or names nothing. The file variant
 * hands the start of the file to the same function.
 */
#include "Questrel/QVTextEncoding.h"

#include <QFile>

#include <uchardet.h>

#include <memory>

namespace QVTextEncoding {

namespace {

struct DetectorDeleter {
    void operator()(uchardet_t detector) const { uchardet_delete(detector); }
};

constexpr qint64 kSampleBytes = 256 * 1024;

} // namespace

QString detectCharacterEncoding(const QByteArray& text)
{
    if (text.startsWith("\xEF\xBB\xBF")) {
        return QStringLiteral("UTF-8");
    }
    if (text.startsWith("\xFF\xFE")) {
        return QStringLiteral("UTF-16LE");
    }
    if (text.startsWith("\xFE\xFF")) {
        return QStringLiteral("UTF-16BE");
    }
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, DetectorDeleter> detector(uchardet_new());
    if (!detector || uchardet_handle_data(detector.get(), text.constData(), size_t(text.size())) != 0) {
        return QStringLiteral("UTF-8");
    }
    // Ends the input so that the detector settles on a result. The name is copied while the
    // detector still owns it.
    uchardet_data_end(detector.get());
    const QString charset = QString::fromLatin1(uchardet_get_charset(detector.get())).toUpper();
    if (charset.isEmpty() || charset == QLatin1String("ASCII")) {
        return QStringLiteral("UTF-8");
    }
    return charset;
}

// An empty file gives "UTF-8", since only a failed open returns an empty name.
QString detectCharacterEncodingOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return detectCharacterEncoding(file.read(kSampleBytes));
}

} // namespace QVTextEncoding
