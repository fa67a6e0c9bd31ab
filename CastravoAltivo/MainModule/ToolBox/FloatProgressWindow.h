#pragma once

#include <QWidget>

// A borderless, see-through floating window at the normal level, for a progress panel whose
// own view draws its background. It can be key. During a modal run Qt blocks every window but the
// modal one and its children, so a tool that shows it while its own window runs modally passes
// that window as the parent. GUI thread.
class FloatProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit FloatProgressWindow(const QRect& contentRect, QWidget* parent = nullptr);
};
