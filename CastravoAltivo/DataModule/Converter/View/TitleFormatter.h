#pragma once

#include <QPointer>
#include <QValidator>

class QLineEdit;

// Limits a title being typed to 240 characters. A longer proposal is refused whole (the field
// keeps its text and selection), unless it is no longer than the text before the edit, so that a
// title the program set longer can still be shortened. Characters are never filtered here.
class TitleFormatter : public QValidator {
    Q_OBJECT
public:
    static constexpr int kMaximumTitleLength = 240;

    // Follows `field`'s text to know the text before each edit.
    explicit TitleFormatter(QLineEdit* field);

    State validate(QString& input, int& pos) const override;
    static bool isPartialStringValid(const QString& proposed, const QString& original);

private:
    QString m_original;
};
