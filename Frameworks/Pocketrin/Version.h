#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

// A dotted version text ("4.4.1", "10", "13.2 beta") compared by its numeric parts. Immutable;
// any thread.
class Version {
public:
    // Each dot-separated part reads as the number its leading digits form (text after them is
    // ignored, a part without digits is 0). Never null; an empty text gives the version 0.
    static std::shared_ptr<Version> createFromString(const QString& text);

    explicit Version(const QString& text);

    // 1 when this version is the later one, 0 when equal, -1 when earlier; a missing part counts
    // as 0 ("4.4" equals "4.4.0"). A null `other` counts as version 0.
    int compare(const std::shared_ptr<Version>& other) const;
    int compare(const Version& other) const;

    QString text() const { return m_text; }
    const QList<uint64_t>& parts() const { return m_parts; }

private:
    QString m_text;
    QList<uint64_t> m_parts;
};
