#pragma once

#include <memory>

// One kept section of a media item, in seconds of the source. Sections are shared through
// std::shared_ptr: an item's list holds them in output order and removes them by identity.
class TrimSection {
public:
    TrimSection() = default;
    TrimSection(double start, double length);

    double start() const { return m_start; }
    double length() const { return m_length; }
    double end() const { return m_start + m_length; }

    // Moves the section; the length stays.
    void setStart(double start);
    // Negative lengths become 0.
    void setLength(double length);
    // Moves the end; the start stays (an end before the start gives length 0).
    void setEnd(double end);

    std::shared_ptr<TrimSection> copy() const;

private:
    double m_start = 0.0;
    double m_length = 0.0;
};
