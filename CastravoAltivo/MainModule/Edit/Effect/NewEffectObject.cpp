/*
 * Holds a thumbnail's path with its caption and identifier, and derives the localised title from
 * that path at each call, so a changed path needs no refresh.
 */
#include "MainModule/Edit/Effect/NewEffectObject.h"

#include <QCoreApplication>
#include <QFileInfo>

NewEffectObject::NewEffectObject(const QString& caption, const QString& guid, const QString& imageName)
    : m_caption(caption), m_guid(guid), m_imageName(imageName)
{
}

QString NewEffectObject::titleOfFileName(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? fileName : fileName.left(dot);
    // ".png" leaves an empty base, which gives an empty title without a lookup.
    return base.isEmpty() ? QString() : QCoreApplication::translate("Localizable", base.toUtf8().constData());
}

QString NewEffectObject::imageTitle() const
{
    const QFileInfo file(m_imageName);
    if (m_imageName.isEmpty() || !file.exists()) {
        return {};
    }
    return titleOfFileName(file.fileName());
}
