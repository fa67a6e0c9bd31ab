// Usage: SliceSheetBuilder <catalogue.json> <output folder> <icon font> <icon names (scss)>
// Writes one "<sheet>.png" (with its decoded "<sheet>.png.pixels") and "<sheet>.xml" per sheet of the catalogue, and
// each entry of its "images" section as "<name>.png" in the output folder's parent (the resource folder, where plain
// images are looked up by file name). Fails on any entry it cannot paint, so a broken catalogue fails the build.

#include "SliceRecipes.h"

#include "Groundel/DecodedPicture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdio>

namespace {

// Paints the slices of a JSON catalogue, packs each sheet's slices into rows, and writes every
// sheet as a picture, its decoded pixels and an XML index of slice positions. main checks its
// inputs first, because the icon font and icon codes go into the one RecipeContext that each
// paintSlice call reads. A slice that cannot be painted or a file that cannot be written is
// reported and counted, and the run goes on, so one run shows the later failures too. The count
// decides the exit status at the end.
constexpr int kSheetWidth = 1024;
// Empty pixels between neighbours in a row and between rows. They stay transparent because the
// picture is cleared before the slices are drawn.
constexpr int kGap = 2;

// Returns an empty hash when the file cannot be opened or holds no matching entry, and main treats
// both as the same error. A name that occurs twice keeps its last code.
QHash<QString, uint> readIconNames(const QString& path)
{
    QHash<QString, uint> codes;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return codes;
    }
    // Matches a quoted lower-case name, a colon and a bare hexadecimal code. The text
    // "circle-play": f144 gives the name circle-play and the code 0xF144, which is 61764.
    static const QRegularExpression entry(QStringLiteral("\"([a-z0-9-]+)\":\\s*([0-9A-Fa-f]{4,6})"));
    auto it = entry.globalMatch(QString::fromUtf8(file.readAll()));
    while (it.hasNext()) {
        const auto match = it.next();
        // The conversion needs no success flag: the pattern admits four to six hex digits only,
        // and these fit in a uint.
        codes.insert(match.captured(1), match.captured(2).toUInt(nullptr, 16));
    }
    return codes;
}

bool writeText(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    // The steps run left to right and stop at the first failure. QSaveFile replaces the target
    // only on commit, so after a short write an existing file keeps its old content.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    // Must exist before fonts are loaded. It also removes the options Qt itself understands from
    // argc, so the argument count is checked after it.
    QGuiApplication app(argc, argv);
    // Five is the program name plus four arguments. Wrong usage exits with 2, while failures in
    // the work itself exit with 1.
    if (argc != 5) {
        std::fprintf(stderr, "usage: SliceSheetBuilder <catalogue.json> <output folder> <icon font> <icon names>\n");
        return 2;
    }
    QFile catalogueFile(QString::fromLocal8Bit(argv[1]));
    if (!catalogueFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "SliceSheetBuilder: cannot read %s\n", argv[1]);
        return 1;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(catalogueFile.readAll(), &parseError);
    // Covers a file that does not parse, which gives a null document, as well as valid JSON whose
    // top level is an array.
    if (!document.isObject()) {
        std::fprintf(stderr, "SliceSheetBuilder: %s: %s\n", argv[1], qUtf8Printable(parseError.errorString()));
        return 1;
    }

    RecipeContext context;
    const int fontId = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[3]));
    if (fontId < 0) {
        std::fprintf(stderr, "SliceSheetBuilder: cannot load icon font %s\n", argv[3]);
        return 1;
    }
    // The family name is asked from the loaded font, so another icon font can be passed without
    // changing the code.
    context.iconFont = QFont(QFontDatabase::applicationFontFamilies(fontId).value(0));
    context.iconCodes = readIconNames(QString::fromLocal8Bit(argv[4]));
    if (context.iconCodes.isEmpty()) {
        std::fprintf(stderr, "SliceSheetBuilder: no icon names in %s\n", argv[4]);
        return 1;
    }

    const QString output = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(output);
    const QJsonObject sheets = document.object().value(QLatin1String("sheets")).toObject();
    int failures = 0;
    for (auto sheet = sheets.begin(); sheet != sheets.end(); ++sheet) {
        // Paint every slice, then pack them in rows.
        struct Placed {
            QString name;
            QImage image;
            QRect rect;
            QJsonObject entry;
        };
        QList<Placed> placed;
        // x and y are the top left corner of the next slice, and rowHeight is the tallest slice in
        // the current row so far.
        int x = 0, y = 0, rowHeight = 0;
        for (const QJsonValue& value : sheet.value().toArray()) {
            const QJsonObject entry = value.toObject();
            QString error;
            const QImage image = paintSlice(entry, context, &error);
            const QString name = entry.value(QLatin1String("name")).toString();
            // A rejected entry is skipped before the position moves, so it leaves no hole in the
            // sheet.
            if (image.isNull() || name.isEmpty()) {
                std::fprintf(stderr, "SliceSheetBuilder: %s/%s: %s\n", qUtf8Printable(sheet.key()),
                             qUtf8Printable(name), qUtf8Printable(error.isEmpty() ? QStringLiteral("no name") : error));
                ++failures;
                continue;
            }
            // At x = 1000 a slice 24 wide still fits, ending at 1024, while one 30 wide starts a
            // new row. A slice at x = 0 stays in its row whatever its width.
            if (x + image.width() > kSheetWidth && x > 0) {
                x = 0;
                // The new row clears the tallest slice of the last one: a first row 40 high puts
                // the second at y = 42.
                y += rowHeight + kGap;
                rowHeight = 0;
            }
            placed.append({name, image, QRect(QPoint(x, y), image.size()), entry});
            x += image.width() + kGap;
            rowHeight = std::max(rowHeight, image.height());
        }
        // A sheet without slices still gets a height of one pixel, since a QImage of zero height
        // is null and can be neither painted nor saved.
        QImage picture(kSheetWidth, std::max(1, y + rowHeight), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised memory, so the gaps and row ends need clearing.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<slicesheet image=\"%1.png\">\n")
                          .arg(sheet.key());
        for (const Placed& p : placed) {
            painter.drawImage(p.rect.topLeft(), p.image);
            const QJsonArray caps = p.entry.value(QLatin1String("caps")).toArray();
            xml += QStringLiteral("  <slice name=\"%1\" x=\"%2\" y=\"%3\" width=\"%4\" height=\"%5\"")
                       .arg(p.name.toHtmlEscaped())
                       .arg(p.rect.x())
                       .arg(p.rect.y())
                       .arg(p.rect.width())
                       .arg(p.rect.height());
            // The caps are left, top, right and bottom, in that order. With any other number of
            // values the four attributes are left out.
            if (caps.size() == 4) {
                xml += QStringLiteral(" left=\"%1\" top=\"%2\" right=\"%3\" bottom=\"%4\"")
                           .arg(caps.at(0).toDouble())
                           .arg(caps.at(1).toDouble())
                           .arg(caps.at(2).toDouble())
                           .arg(caps.at(3).toDouble());
            }
            if (p.entry.value(QLatin1String("vertical")).toBool()) {
                xml += QStringLiteral(" vertical=\"1\"");
            }
            xml += QStringLiteral("/>\n");
        }
        painter.end();
        xml += QStringLiteral("</slicesheet>\n");
        const QString base = output + QLatin1Char('/') + sheet.key();
        // The application reads the sheet's pixels as the PNG decodes, stored beside it.
        const QString picturePath = base + QStringLiteral(".png");
        // The PNG is read back instead of passing on picture, which holds premultiplied colours in
        // memory while PNG stores straight ones. The order matters: the picture has to be on disk
        // before it can be decoded.
        if (!picture.save(picturePath) || !DecodedPicture::write(picturePath, QImage(picturePath)) ||
            !writeText(base + QStringLiteral(".xml"), xml.toUtf8())) {
            std::fprintf(stderr, "SliceSheetBuilder: cannot write %s\n", qUtf8Printable(base));
            ++failures;
        }
    }
    // For an output of /res/slices this gives /res. The output folder has to come without a
    // trailing slash, or QFileInfo returns the folder itself.
    const QString imageFolder = QFileInfo(output).absolutePath();
    for (const QJsonValue& value : document.object().value(QLatin1String("images")).toArray()) {
        const QJsonObject entry = value.toObject();
        const QString name = entry.value(QLatin1String("name")).toString();
        QString error;
        const QImage image = paintSlice(entry, context, &error);
        // The save comes last, so it runs only for a painted image with a usable name. Refusing a
        // slash keeps the file directly in imageFolder.
        if (image.isNull() || name.isEmpty() || name.contains(QLatin1Char('/')) ||
            !image.save(imageFolder + QLatin1Char('/') + name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "SliceSheetBuilder: image %s: %s\n", qUtf8Printable(name),
                         qUtf8Printable(error.isEmpty() ? QStringLiteral("cannot write it") : error));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
