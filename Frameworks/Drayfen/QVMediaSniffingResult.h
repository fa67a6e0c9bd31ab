#pragma once

#include "Drayfen/QVMediaSniffingCandidate.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <optional>

// What the analysis of a page found: its title, duration, the video formats it offers and the
// subtitle languages. Converts to and from a QVariantMap so callers can keep it (a property list
// cache); reading back checks every type and bound.
class QVMediaSniffingResult {
public:
    QString mediaTitle() const { return m_mediaTitle; }
    void setMediaTitle(const QString& title) { m_mediaTitle = title; }
    // Whole seconds; 0 when unknown.
    int64_t duration() const { return m_duration; }
    void setDuration(int64_t seconds) { m_duration = seconds; }
    QList<QVMediaSniffingCandidate>& candidateMedias() { return m_candidateMedias; }
    const QList<QVMediaSniffingCandidate>& candidateMedias() const { return m_candidateMedias; }
    void setCandidateMedias(const QList<QVMediaSniffingCandidate>& candidates) { m_candidateMedias = candidates; }
    // Language codes ("en", "fr").
    QStringList candidateSubtitles() const { return m_candidateSubtitles; }
    void setCandidateSubtitles(const QStringList& codes) { m_candidateSubtitles = codes; }

    QVariantMap toVariantMap() const;
    // Nothing when a member is missing, of the wrong type or out of bounds.
    static std::optional<QVMediaSniffingResult> fromVariantMap(const QVariantMap& map);

    bool operator==(const QVMediaSniffingResult& other) const = default;

private:
    QString m_mediaTitle;
    int64_t m_duration = 0;
    QList<QVMediaSniffingCandidate> m_candidateMedias;
    QStringList m_candidateSubtitles;
};
