// Usage: EffectThumbnailBuilder <VideoEffect.xml> <output folder>
// Writes "None.png" and one PNG per effect, named by its "ThumbFileName". Fails (exit 1) when the
// list has no effect or any thumbnail cannot be made, so a build never ships half a folder.

#include "EffectStill.h"
#include "EffectThumbnailRenderer.h"

#include "Questrel/QVEffectTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace {

// Twice the cell's image room (3:2, which leaves the title below the picture), for dense screens. The still is painted
// at that size, so that an effect that works on neighbouring pixels (a blur, an emboss) shows at the size it is seen.
const QSize kThumbnailSize(120, 80);

bool save(const QImage& image, const QString& path)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

int fail(const QString& message)
{
    std::fprintf(stderr, "EffectThumbnailBuilder: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        return fail(QStringLiteral("usage: EffectThumbnailBuilder <VideoEffect.xml> <output folder>"));
    }
    const QVEffectTable table = QVEffectTable::fromFile(args.at(1));
    if (table.effects().isEmpty()) {
        return fail(QStringLiteral("%1 names no effect").arg(args.at(1)));
    }
    const QDir folder(args.at(2));
    if (!QDir().mkpath(folder.path())) {
        return fail(QStringLiteral("the folder %1 cannot be made").arg(folder.path()));
    }
    const QImage still = EffectStill::paint(kThumbnailSize);
    struct Job {
        QString fileName;
        QString filter;
    };
    QList<Job> jobs{{QVEffectTable::kNoneThumbnail, QString()}};
    for (const QVEffectTable::Effect& effect : table.effects()) {
        // A name is a file in the folder, never a path out of it.
        if (effect.thumbFileName.isEmpty() || QFileInfo(effect.thumbFileName).fileName() != effect.thumbFileName ||
            effect.thumbFileName.startsWith(QLatin1Char('.'))) {
            return fail(QStringLiteral("the effect \"%1\" has no usable thumbnail name").arg(effect.caption));
        }
        if (effect.filter.isEmpty()) {
            return fail(QStringLiteral("the effect \"%1\" has no filter").arg(effect.caption));
        }
        jobs.push_back({effect.thumbFileName, effect.filter});
    }
    for (const Job& job : jobs) {
        QString error;
        const QImage thumbnail = EffectThumbnailRenderer::render(still, job.filter, kThumbnailSize, &error);
        if (thumbnail.isNull()) {
            return fail(error);
        }
        if (!save(thumbnail, folder.filePath(job.fileName))) {
            return fail(QStringLiteral("%1 cannot be written").arg(folder.filePath(job.fileName)));
        }
    }
    std::printf("EffectThumbnailBuilder: %lld thumbnails in %s\n", static_cast<long long>(jobs.size()),
                qPrintable(folder.path()));
    return 0;
}
