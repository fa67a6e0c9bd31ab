/*
 * Makes ready-configured controls for panes and runs two modal questions, keeping no state between
 * calls. The widgets created here belong to the parent passed in, so Qt frees them with it, and
 * the caller connects their signals. The path field and its button start from PathChoiceControls
 * and are then adjusted. The two questions block until answered and reduce the answer to a bool or
 * a path.
 */
#include "MainModule/Edit/Effect/EffectPaneControls.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/PathChoiceControls.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"
#include "Foundation/UIManager/UIStyle.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

namespace EffectPaneControls {

namespace {

QString tr(const char* text)
{
    // The context string must match the one in the translation files; without a match, Qt returns
    // `text` itself.
    return QCoreApplication::translate("EffectPaneControls", text);
}

} // namespace

QLabel* label(QWidget* parent, const QString& text, const QRect& frame)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(frame);
    // palette() gives a const reference, so a copy is changed and set back. The colour is resolved
    // once, when the label is made.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor().color());
    label->setPalette(palette);
    return label;
}

QLineEdit* pathField(QWidget* parent, const QRect& frame)
{
    QLineEdit* field = PathChoiceControls::pathField(parent, frame);
    // Read-only stops typing, while setText() from code still works.
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    return field;
}

MGHoverButton* chooseButton(QWidget* parent, const QRect& frame)
{
    MGHoverButton* button = PathChoiceControls::chooseButton(parent, frame);
    button->setText(QStringLiteral("..."));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

MGHoverButton* sliceButton(QWidget* parent, const QRect& frame, const QStringList& slices)
{
    auto* button = new MGHoverButton(parent);
    button->setGeometry(frame);
    button->setFocusPolicy(Qt::NoFocus);
    UIStyle style = UIStyle::styleWithSliceArray(slices);
    style.setDrawMode(0);
    UIManager::setupHoverButtonTheme(button, QStringLiteral("MainSlice"), style);
    return button;
}

MGHoverButton* applyToAllButton(QWidget* parent, const QRect& frame)
{
    auto* button = new MGHoverButton(parent);
    button->setGeometry(frame);
    button->setButtonDisplayType(MGHoverButtonDisplayTypeLowGray);
    button->setText(tr("Apply to All"));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

MGCheckButton* checkButton(QWidget* parent, const QString& title, const QRect& frame, bool radio)
{
    auto* button = new MGCheckButton(parent);
    button->setGeometry(frame);
    button->setCheckBoxStyle(radio ? MGCheckBoxStyleRadio : MGCheckBoxStyleCheckBox);
    button->setTitle(title);
    button->setTextColor(ThemeColor::commonTextColor());
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QSlider* slider(QWidget* parent, int min, int max, int value, const QRect& frame)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setGeometry(frame);
    // The range goes first because QSlider clamps a value to its current range: 150 set under the
    // default 0 to 99 would be stored as 99.
    slider->setRange(min, max);
    slider->setValue(value);
    slider->setFocusPolicy(Qt::NoFocus);
    return slider;
}

bool confirmApplyToAll(QWidget* view, const QString& question)
{
    const QRect frame = view && view->window() ? view->window()->frameGeometry() : QRect();
    // Only answer 1 counts as consent; another result, whatever its cause, is false.
    return MGMessageBox::questionTitleDefaultButton(question, QString(), tr("OK"), tr("Cancel"), QImage(), frame) == 1;
}

QString chooseFile(QWidget* parent, const QString& folder, const QStringList& extensions, const QString& prompt)
{
    QStringList patterns;
    for (const QString& extension : extensions) {
        // "png" and "jpg" become "*.png *.jpg", one filter that accepts both.
        patterns << QStringLiteral("*.%1").arg(extension);
    }
    QFileDialog panel(parent);
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setDirectory(folder);
    panel.setNameFilter(patterns.join(QLatin1Char(' ')));
    panel.setLabelText(QFileDialog::Accept, prompt);
    // exec() would otherwise make the dialog application modal; this limits the block to the
    // parent's window.
    panel.setWindowModality(Qt::WindowModal);
    // An accepted but empty selection is treated as a cancel, so constFirst() is not called on an
    // empty list.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) {
        return {};
    }
    return panel.selectedFiles().constFirst();
}

} // namespace EffectPaneControls
