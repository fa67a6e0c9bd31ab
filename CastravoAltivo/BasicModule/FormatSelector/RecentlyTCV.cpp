/*
 * Extends the format cell with a category label that follows the cell's selection colours.
 */
#include "BasicModule/FormatSelector/RecentlyTCV.h"

#include <QHBoxLayout>
#include <QLabel>

RecentlyTCV::RecentlyTCV(QWidget* parent) : FormatDetailTCV(parent)
{
    m_lblCategory = new QLabel(this);
    m_lblCategory->setMinimumWidth(90);
    static_cast<QHBoxLayout*>(layout())->insertWidget(2, m_lblCategory);
    // A virtual call made in the base constructor can't reach this class's override, so the label
    // is coloured here, once it exists.
    applyStyle();
}

void RecentlyTCV::applyStyle()
{
    FormatDetailTCV::applyStyle();
    colourLabel(m_lblCategory, m_selected);
}
