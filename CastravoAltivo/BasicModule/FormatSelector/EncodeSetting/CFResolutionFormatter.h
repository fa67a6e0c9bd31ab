#pragma once

#include <QValidator>
#include <QVariant>

#include <optional>

// A "width*height" box: digits and one "*". No window of the application makes one. GUI thread.
class CFResolutionFormatter : public QValidator {
    Q_OBJECT
public:
    explicit CFResolutionFormatter(QObject* parent = nullptr);

    QString stringForObjectValue(const QVariant& value) const;
    // The text itself when it holds only digits and "*" and its width is 1 or more.
    std::optional<QString> valueForString(const QString& text) const;
    bool isPartialStringValid(const QString& text) const;
    State validate(QString& input, int& pos) const override;
};
