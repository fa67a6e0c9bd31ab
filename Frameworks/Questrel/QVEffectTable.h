#pragma once

#include <QHash>
#include <QList>
#include <QString>

// The picture effects of the effect pane: "VideoEffect.xml", whose each "PlugInfo" names an effect
// ("Caption", "GUID", "ThumbFileName") and the libavfilter text that makes it ("Filter"). The one
// table the preview player and the conversion engine both read, so an effect looks the same in
// both. Any thread.
class QVEffectTable {
public:
    inline static const QString kFileName = QStringLiteral("VideoEffect.xml");
    // The resources' folder of the effects' thumbnails, and the thumbnail of no effect in it.
    inline static const QString kThumbnailFolder = QStringLiteral("NewEffectImage");
    inline static const QString kNoneThumbnail = QStringLiteral("None.png");

    struct Effect {
        QString caption;
        QString guid;
        QString thumbFileName;
        QString filter;
    };

    // The table of the resources' "VideoEffect.xml", read once.
    static const QVEffectTable& shared();
    // Reads `path`; an unreadable or malformed file gives an empty table (logged).
    static QVEffectTable fromFile(const QString& path);

    const QList<Effect>& effects() const { return m_effects; }
    // The filter text of the effect `guid` (braces and case do not matter); empty when unknown.
    QString filterOf(const QString& guid) const;
    // GUID → filter text of every effect.
    QHash<QString, QString> filters() const;
    // The form in which two GUIDs are compared: trimmed, upper case, without braces.
    static QString keyOf(const QString& guid);

private:
    QList<Effect> m_effects;
};
