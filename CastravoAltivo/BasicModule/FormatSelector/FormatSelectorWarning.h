#pragma once

#include <QRect>
#include <QString>

#include <functional>

// The modal warning boxes of the format selector and its parameter manager, replaceable so that
// tests answer them without a modal run. GUI thread.
namespace FormatSelectorWarning {

// (message, title, button, parent rectangle) -> 1 when the button was clicked, else 0.
using Presenter =
    std::function<int(const QString& message, const QString& title, const QString& button, const QRect& parentRect)>;

int show(const QString& message, const QString& title, const QString& button, const QRect& parentRect);
// An empty presenter restores the application's message box.
void setPresenter(Presenter presenter);

} // namespace FormatSelectorWarning
