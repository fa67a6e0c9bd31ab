#pragma once

#include "TellwickExport.h"

#include <QScrollArea>

// A scroll view framed by a grey 177 line just inside its bounds.
class TELLWICK_EXPORT BordedScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit BordedScrollView(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
};
