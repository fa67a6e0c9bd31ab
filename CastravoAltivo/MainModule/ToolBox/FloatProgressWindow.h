#pragma once

#include <QWidget>

// A borderless, see-through floating window at the normal level, for a progress panel whose
// own view draws its background. It can be key, and keeps working while a modal window runs
// (it is not blocked by application-modal windows). GUI thread.
class FloatProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit FloatProgressWindow(const QRect& contentRect, QWidget* parent = nullptr);
};
