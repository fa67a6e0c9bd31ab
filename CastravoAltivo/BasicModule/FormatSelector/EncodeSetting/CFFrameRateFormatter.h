#pragma once

#include <QValidator>
#include <QVariant>

#include <optional>

// A frame-rate box that may end in " fps": digits, one point and the suffix. No window of the
// application makes one. GUI thread.
class CFFrameRateFormatter : public QValidator {
    Q_OBJECT
public:
    explicit CFFrameRateFormatter(QObject* parent = nullptr);

    QString stringForObjectValue(const QVariant& value) const;
    // The text itself; nothing for a null text, or for one that is neither a number with
    // " fps" nor a number of 0 or more.
    std::optional<QString> valueForString(const QString& text) const;
    bool isPartialStringValid(const QString& text) const;
    State validate(QString& input, int& pos) const override;
};
