#pragma once

#include "MainModule/Edit/Effect/ImageBrowser/ImageBrowserItem.h"

#include <QString>

// One entry of the effect pane's list: the caption, the identifier handed to the effect player
// (empty for no effect) and the full path of its thumbnail. As a browser item it is given by that
// path, which also tells it apart; its title and description are `imageTitle`.
class NewEffectObject : public ImageBrowserItem {
public:
    NewEffectObject() = default;
    NewEffectObject(const QString& caption, const QString& guid, const QString& imageName);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }
    QString guid() const { return m_guid; }
    void setGuid(const QString& guid) { m_guid = guid; }
    QString imageName() const { return m_imageName; }
    void setImageName(const QString& imageName) { m_imageName = imageName; }

    // The thumbnail's file name before its last "." (the whole name without one), localised;
    // empty when no file is at `imageName`.
    QString imageTitle() const override;
    QString imageRepresentation() const override { return m_imageName; }
    QString imageUID() const override { return m_imageName; }
    QString imageSubtitle() const override { return imageTitle(); }

    // The title for a file name, before the file check.
    static QString titleOfFileName(const QString& fileName);

private:
    QString m_caption;
    QString m_guid;
    QString m_imageName;
};
