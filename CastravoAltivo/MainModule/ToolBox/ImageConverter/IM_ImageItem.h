#pragma once

#include <QImage>
#include <QMetaType>
#include <QString>

#include <cstdint>
#include <memory>

// One image file: its path, whether it could be read, its size and a small thumbnail. `load`
// runs on a loader thread; the item is not shared across threads while it loads.
class IM_ImageItem {
public:
    explicit IM_ImageItem(const QString& imagePath);

    void load();
    bool isValid() const { return m_valid; }
    bool isError() const { return m_error; }
    QString imagePath() const { return m_imagePath; }
    QString displayName() const;
    int32_t width() const { return m_size.width(); }
    int32_t height() const { return m_size.height(); }
    QImage thumbnail() const { return m_thumbnail; }
    QString dstTitle() const { return m_dstTitle; }
    void setDstTitle(const QString& title) { m_dstTitle = title; }

private:
    QString m_imagePath;
    QString m_dstTitle;
    QSize m_size;
    QImage m_thumbnail;
    bool m_valid = false;
    bool m_error = false;
};

Q_DECLARE_METATYPE(std::shared_ptr<IM_ImageItem>)
