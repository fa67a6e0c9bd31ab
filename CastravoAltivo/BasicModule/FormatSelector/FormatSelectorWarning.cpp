/*
 * Sends a warning to the presenter held in a function-local static, or to the application's
 * message box when none is set, and passes the answer back. Replacing the presenter affects later
 * calls only.
 */
#include "BasicModule/FormatSelector/FormatSelectorWarning.h"

#include "BasicModule/MessageBox/MGMessageBox.h"

#include <QImage>

namespace FormatSelectorWarning {

namespace {

Presenter& presenter()
{
    static Presenter current;
    return current;
}

} // namespace

int show(const QString& message, const QString& title, const QString& button, const QRect& parentRect)
{
    if (presenter()) {
        return presenter()(message, title, button, parentRect);
    }
    return MGMessageBox::warning(message, title, QString(), button, QImage(), parentRect);
}

void setPresenter(Presenter fn)
{
    presenter() = std::move(fn);
}

} // namespace FormatSelectorWarning
