#include "GalleryDrawing.h"

#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Platform/AppPaths.h"

#include "Velmora/EncFormatMgr.h"

#include <QPainter>
#include <QWidget>

#include <cstdio>

void galleryCaption(QPainter& painter, QPoint at, const QString& text)
{
    painter.setPen(QColor(0x9a, 0x9a, 0x9a));
    painter.setFont(FontExtension::customFontOfSize(13).value_or(QFont()));
    painter.drawText(at, text);
}

QImage paintedPicture(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

EncFormatMgr* galleryFormatCatalogue(const QString& folder)
{
    EncFormatMgr* formats =
        EncFormatMgr::sharedManager(AppPaths::resourcesDir() + QStringLiteral("/") + kBuiltInFormatFileName,
                                    folder + QStringLiteral("/") + kCustomFormatFileName);
    if (!formats || !formats->isLoaded()) {
        std::fprintf(stderr, "the format catalogue did not load\n");
        return nullptr;
    }
    return formats;
}
