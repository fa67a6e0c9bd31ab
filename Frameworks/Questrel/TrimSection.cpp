/*
 * Keeps a section's start and length finite and non-negative: each write, the constructor's
 * included, passes through a setter that turns NaN, infinities and negative values into 0.
 */
#include "Questrel/TrimSection.h"

#include <algorithm>
#include <cmath>

namespace {

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

TrimSection::TrimSection(double start, double length)
{
    setStart(start);
    setLength(length);
}

void TrimSection::setStart(double start)
{
    m_start = std::max(0.0, finiteOrZero(start));
}

void TrimSection::setLength(double length)
{
    m_length = std::max(0.0, finiteOrZero(length));
}

void TrimSection::setEnd(double end)
{
    // With the start at 5, an end of 8 gives length 3; an end of 2 gives -3, which setLength
    // raises to 0.
    setLength(finiteOrZero(end) - m_start);
}

std::shared_ptr<TrimSection> TrimSection::copy() const
{
    return std::make_shared<TrimSection>(m_start, m_length);
}
