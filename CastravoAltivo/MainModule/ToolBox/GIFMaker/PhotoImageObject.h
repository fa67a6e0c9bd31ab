#pragma once

#include <QImage>
#include <QString>

// One entry of the photos tab: a frame file and its picture, loaded when the path is set.
class PhotoImageObject {
public:
    PhotoImageObject() = default;
    explicit PhotoImageObject(const QString& path) { setPath(path); }

    QString path() const { return m_path; }
    // A different path drops the old picture and loads the new one.
    void setPath(const QString& path);
    // The browser item's identifier and representation: the path.
    QString imageUID() const { return m_path; }
    QString imageRepresentation() const { return m_path; }
    const QImage& getImage() const { return m_image; }

private:
    QString m_path;
    QImage m_image;
};
