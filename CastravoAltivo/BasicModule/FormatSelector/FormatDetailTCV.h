#pragma once

#include "BasicModule/FormatSelector/FormatCategoryTCV.h"

#include <memory>

class FormatItem;
class QToolButton;

// The cell of one format: icon, name, size and encoders, with Modify and Delete buttons whose
// images follow the pointer. Delete shows only for a custom format under the pointer. GUI thread.
class FormatDetailTCV : public FormatCategoryTCV, public MouseInsideAware {
    Q_OBJECT
public:
    static inline const QString kIdentifier = QStringLiteral("format cell view");

    explicit FormatDetailTCV(QWidget* parent = nullptr);

    QLabel* lblSize() const { return m_lblSize; }
    QLabel* lblAVEncoder() const { return m_lblAVEncoder; }
    QToolButton* btnModify() const { return m_btnModify; }
    QToolButton* btnDelete() const { return m_btnDelete; }
    bool shouldHideDeleteBtn() const { return m_shouldHideDeleteBtn; }
    void setShouldHideDeleteBtn(bool hide);
    bool mouseInSideModifyBtn() const { return m_mouseInSideModifyBtn; }
    bool mouseInSideDeleteBtn() const { return m_mouseInSideDeleteBtn; }
    // The slice each button shows now.
    // The button's image: pressed, else under the mouse, else at rest.
    QString modifySlice() const;
    QString deleteSlice() const;

    std::shared_ptr<FormatItem> objectValue() const { return m_objectValue; }
    void setObjectValue(const std::shared_ptr<FormatItem>& format) { m_objectValue = format; }

    void setMouseInside(bool inside) override;

protected:
    QImage iconFor(const QString& name) const override;
    void applyStyle() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QLabel* m_lblSize = nullptr;
    QLabel* m_lblAVEncoder = nullptr;
    QToolButton* m_btnModify = nullptr;
    QToolButton* m_btnDelete = nullptr;
    QWidget* m_texts = nullptr;

private:
    void updateButtonImages();

    bool m_shouldHideDeleteBtn = true;
    bool m_mouseInside = false;
    bool m_mouseInSideModifyBtn = false;
    bool m_mouseInSideDeleteBtn = false;
    bool m_modifyPressed = false;
    bool m_deletePressed = false;
    std::shared_ptr<FormatItem> m_objectValue;
};
