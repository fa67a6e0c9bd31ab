/*
 * Translates between the structs of the worker protocol and the text lines that carry them. An
 * event becomes one compact JSON object with an "ev" name, and `parse` reads such a line back,
 * checking the types and ranges of its fields before converting them; commands travel the other
 * way as bare words. Names and fields written by `encode` have to match what `parse` accepts, and
 * times that it would refuse are replaced on the way out. Nothing is kept between calls.
 */
#include "Velmora/WorkerProtocol.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace WorkerProtocol {

namespace {

// Counted in UTF-16 units. JSON escaping can turn one unit into six bytes, so the text takes at
// most 12000 bytes and the line stays below the 16384 of kMaxLineLength.
constexpr int kMaxErrorLength = 2000;

// `parse` compares against the same words, so both places must change together. A value outside
// the enum goes out as a failure, not as a success.
const char* resultName(Event::Result result)
{
    switch (result) {
    case Event::Result::Succeeded:
        return "ok";
    case Event::Result::Failed:
        return "failed";
    case Event::Result::Cancelled:
        return "cancelled";
    }
    return "failed";
}

Parsed malformed(const QString& reason)
{
    Parsed parsed;
    parsed.status = Parsed::Status::Malformed;
    parsed.reason = reason;
    return parsed;
}

bool isWhole(const QJsonValue& value, double low, double high)
{
    if (!value.isDouble()) {
        return false;
    }
    const double number = value.toDouble();
    return std::isfinite(number) && number == std::trunc(number) && number >= low && number <= high;
}

bool isSeconds(const QJsonValue& value)
{
    return value.isDouble() && std::isfinite(value.toDouble()) && value.toDouble() >= 0.0;
}

} // namespace

QByteArray encode(const Event& event)
{
    QJsonObject object;
    switch (event.kind) {
    case Event::Kind::Hello:
        object.insert(QLatin1String("ev"), QLatin1String("hello"));
        object.insert(QLatin1String("v"), event.version);
        break;
    case Event::Kind::State:
        object.insert(QLatin1String("ev"), QLatin1String("state"));
        object.insert(QLatin1String("state"), event.state);
        object.insert(QLatin1String("accel"), event.accelerated);
        break;
    case Event::Kind::Progress:
        object.insert(QLatin1String("ev"), QLatin1String("progress"));
        // Qt writes NaN and infinity as null, which `isSeconds` refuses, as it does a negative
        // number. Sending 0 keeps one odd time from making the whole line malformed.
        object.insert(QLatin1String("done"), std::isfinite(event.done) ? std::max(0.0, event.done) : 0.0);
        object.insert(QLatin1String("total"), std::isfinite(event.total) ? std::max(0.0, event.total) : 0.0);
        break;
    case Event::Kind::FileDone:
        object.insert(QLatin1String("ev"), QLatin1String("fileDone"));
        object.insert(QLatin1String("i"), event.index);
        break;
    case Event::Kind::CutShort:
        object.insert(QLatin1String("ev"), QLatin1String("cutShort"));
        object.insert(QLatin1String("i"), event.index);
        object.insert(QLatin1String("at"), std::isfinite(event.at) ? std::max(0.0, event.at) : 0.0);
        break;
    case Event::Kind::End:
        object.insert(QLatin1String("ev"), QLatin1String("end"));
        object.insert(QLatin1String("result"), QLatin1String(resultName(event.result)));
        object.insert(QLatin1String("error"), event.error.left(kMaxErrorLength));
        break;
    }
    // A line feed inside a string is escaped by the JSON writer and the compact form adds none, so
    // the one appended here is the only one in the line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

Parsed parse(const QByteArray& line)
{
    // Checked before the JSON parser runs, so an oversized line costs no parsing. Exactly 16384
    // bytes still pass.
    if (line.size() > kMaxLineLength) {
        return malformed(QStringLiteral("a line of %1 bytes").arg(line.size()));
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return malformed(QStringLiteral("not a JSON object: %1").arg(QString::fromUtf8(line.left(200))));
    }
    const QJsonObject object = document.object();
    const QJsonValue name = object.value(QLatin1String("ev"));
    if (!name.isString()) {
        return malformed(QStringLiteral("an object without an event name"));
    }
    Parsed parsed;
    parsed.status = Parsed::Status::Event;
    Event& event = parsed.event;
    const QString ev = name.toString();
    // Builds a fresh result, so fields already filled into `parsed` do not reach the caller.
    const auto bad = [&] { return malformed(QStringLiteral("a \"%1\" event with wrong fields").arg(ev)); };
    if (ev == QLatin1String("hello")) {
        event.kind = Event::Kind::Hello;
        const QJsonValue v = object.value(QLatin1String("v"));
        if (!isWhole(v, 0, 1e9)) {
            return bad();
        }
        event.version = int(v.toDouble());
    } else if (ev == QLatin1String("state")) {
        event.kind = Event::Kind::State;
        const QJsonValue state = object.value(QLatin1String("state"));
        const QJsonValue accel = object.value(QLatin1String("accel"));
        // `accel` may be missing and then counts as false, but a present value of another type,
        // null included, makes the event malformed.
        if (!isWhole(state, 0, 7) || !(accel.isBool() || accel.isUndefined())) {
            return bad();
        }
        event.state = int(state.toDouble());
        event.accelerated = accel.toBool(false);
    } else if (ev == QLatin1String("progress")) {
        event.kind = Event::Kind::Progress;
        const QJsonValue done = object.value(QLatin1String("done"));
        const QJsonValue total = object.value(QLatin1String("total"));
        if (!isSeconds(done) || !isSeconds(total)) {
            return bad();
        }
        event.done = done.toDouble();
        event.total = total.toDouble();
    } else if (ev == QLatin1String("fileDone")) {
        event.kind = Event::Kind::FileDone;
        const QJsonValue index = object.value(QLatin1String("i"));
        if (!isWhole(index, 0, 1e9)) {
            return bad();
        }
        event.index = int(index.toDouble());
    } else if (ev == QLatin1String("cutShort")) {
        event.kind = Event::Kind::CutShort;
        const QJsonValue index = object.value(QLatin1String("i"));
        const QJsonValue at = object.value(QLatin1String("at"));
        if (!isWhole(index, 0, 1e9) || !isSeconds(at)) {
            return bad();
        }
        event.index = int(index.toDouble());
        event.at = at.toDouble();
    } else if (ev == QLatin1String("end")) {
        event.kind = Event::Kind::End;
        // A missing or non-string result reads as an empty string, matches none of the three words
        // below and ends in `bad()`.
        const QString result = object.value(QLatin1String("result")).toString();
        const QJsonValue text = object.value(QLatin1String("error"));
        if (!(text.isString() || text.isUndefined())) {
            return bad();
        }
        event.error = text.toString();
        if (result == QLatin1String("ok")) {
            event.result = Event::Result::Succeeded;
        } else if (result == QLatin1String("failed")) {
            event.result = Event::Result::Failed;
        } else if (result == QLatin1String("cancelled")) {
            event.result = Event::Result::Cancelled;
        } else {
            return bad();
        }
    } else {
        // The event keeps its default kind, Hello, so a caller has to look at the status before
        // the kind.
        parsed.status = Parsed::Status::Unknown;
        parsed.reason = QStringLiteral("an unknown event \"%1\"").arg(ev.left(100));
    }
    return parsed;
}

QByteArray encode(Command command)
{
    switch (command) {
    case Command::Pause:
        return QByteArrayLiteral("pause\n");
    case Command::Resume:
        return QByteArrayLiteral("resume\n");
    case Command::Cancel:
        return QByteArrayLiteral("cancel\n");
    }
    return {};
}

// Surrounding white space is dropped, so a word is understood with or without its line end.
// Matching is case sensitive, and an empty line or another word gives no value.
std::optional<Command> parseCommand(const QByteArray& line)
{
    const QByteArray word = line.trimmed();
    if (word == "pause") {
        return Command::Pause;
    }
    if (word == "resume") {
        return Command::Resume;
    }
    if (word == "cancel") {
        return Command::Cancel;
    }
    return std::nullopt;
}

} // namespace WorkerProtocol
