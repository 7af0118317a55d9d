/*
 * Turns update records into single JSON lines for the history and back, and times into millisecond
 * UTC text and back. Writing maps each empty optional to null and rounds stage durations to the
 * millisecond. Reading checks each field's JSON type: an absent or null optional field reads as
 * none, while unparsable JSON, a wrong type, a missing required field or a malformed time rejects
 * the whole line. Status is written both as a number and as a name, but only the number is read
 * back.
 */
#include "update/UpdateRecord.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>

namespace tov {

namespace {

using Json = nlohmann::json;
using Milliseconds = std::chrono::milliseconds;

// An empty optional becomes JSON null, and a present one becomes its value.
template <typename Value> Json orNull(const std::optional<Value>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// Durations to the millisecond, so that the file does not carry the clock's noise.
Json secondsOrNull(const std::optional<double>& seconds) {
    // For example, 12.34567 s becomes round(12345.67) / 1000 = 12.346.
    return seconds ? Json(std::round(*seconds * 1000.0) / 1000.0) : Json(nullptr);
}

// A field that is absent or null reads as none; one of another type makes the line no record.
template <typename Value>
bool readOptional(const Json& object, const char* key, std::optional<Value>& value) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        value.reset();
        return true;
    }
    // The check is chosen per field type at compile time. Strings must be JSON strings, doubles
    // any JSON number, and integers non-negative whole numbers within the target type. For a
    // uint32 field, 4294967296 is refused, and so are -1 and 3.5.
    if constexpr (std::is_same_v<Value, std::string>) {
        if (!found->is_string()) {
            return false;
        }
    } else if constexpr (std::is_floating_point_v<Value>) {
        if (!found->is_number()) {
            return false;
        }
    } else {
        if (!found->is_number_unsigned() || found->get<std::uint64_t>() > std::numeric_limits<Value>::max()) {
            return false;
        }
    }
    // For a double field an integer in the JSON is accepted and converted.
    value = found->get<Value>();
    return true;
}

template <typename Value> bool readRequired(const Json& object, const char* key, Value& value) {
    std::optional<Value> read;
    // Unlike readOptional, an absent or null field here fails the line.
    if (!readOptional(object, key, read) || !read) {
        return false;
    }
    value = std::move(*read);
    return true;
}

bool readTime(const Json& object, const char* key, UpdateRecord::Time& time) {
    std::string text;
    // A time must be present as a string and must parse exactly, or the line is no record.
    if (!readRequired(object, key, text)) {
        return false;
    }
    const auto parsed = timeFromUtcText(text);
    if (!parsed) {
        return false;
    }
    time = *parsed;
    return true;
}

bool readStageSeconds(const Json& object, StageSeconds& seconds) {
    const auto found = object.find("stageSeconds");
    // A missing or null stageSeconds leaves all three durations as they were, which is none in a
    // fresh record.
    if (found == object.end() || found->is_null()) {
        return true;
    }
    // When present, it must be an object; each of its three entries may still be absent or null.
    return found->is_object() && readOptional(*found, "shift", seconds.shift) &&
           readOptional(*found, "sending", seconds.sending) &&
           readOptional(*found, "writing", seconds.writing);
}

} // namespace

std::string utcText(UpdateRecord::Time time) {
    // floor, not truncation, keeps pre-epoch times right. For example, -1500 ms gives seconds = -2
    // and a millisecond part of -1500 + 2000 = 500.
    const auto milliseconds = std::chrono::floor<Milliseconds>(time.time_since_epoch()).count();
    const auto seconds = static_cast<std::time_t>(std::floor(static_cast<double>(milliseconds) / 1000.0));
    std::tm parts{};
    // gmtime_r is the POSIX reentrant form; it splits the whole seconds into UTC calendar fields.
    gmtime_r(&seconds, &parts);
    std::array<char, 32> text{};
    // The text is always 24 characters, e.g. year 2026, month index 11 and day 13 print as
    // "2026-12-13T…Z", well within the 32-byte buffer.
    const auto written =
        std::snprintf(text.data(), text.size(), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                      parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                      static_cast<int>(milliseconds - std::int64_t{seconds} * 1000));
    // A negative snprintf result yields an empty string rather than garbage.
    return written > 0 ? std::string(text.data(), static_cast<std::size_t>(written)) : std::string();
}

std::optional<UpdateRecord::Time> timeFromUtcText(std::string_view text) {
    // Any text that is not exactly 24 characters is refused before parsing.
    constexpr std::size_t kLength = 24; // 2026-12-13T02:51:02.502Z
    if (text.size() != kLength) {
        return std::nullopt;
    }
    // sscanf needs a NUL-terminated string, which a string_view does not promise.
    const std::string copy(text);
    std::tm parts{};
    int milliseconds = 0;
    char zone = 0;
    int consumed = 0;
    // %n does not count toward the 8 conversions. It reports how far the scan got, so the text
    // must be consumed right to its final character, which must be 'Z'.
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%c%n", &parts.tm_year, &parts.tm_mon,
                    &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &milliseconds, &zone,
                    &consumed) != 8 ||
        zone != 'Z' || static_cast<std::size_t>(consumed) != kLength) {
        return std::nullopt;
    }
    // struct tm counts years from 1900 and months from 0.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    const std::tm asRead = parts;
    // timegm reads the fields as UTC and may normalise them in place, which is why asRead keeps
    // the parsed copy.
    const std::time_t seconds = timegm(&parts);
    // timegm moves fields that are out of range on; such a text is no time.
    if (seconds == -1 || parts.tm_mday != asRead.tm_mday || parts.tm_mon != asRead.tm_mon ||
        parts.tm_hour != asRead.tm_hour || parts.tm_min != asRead.tm_min || parts.tm_sec != asRead.tm_sec) {
        // For example, "2026-02-30" comes back from timegm as 2 March, so the day check fails.
        return std::nullopt;
    }
    // The millisecond part is added to the whole seconds, giving the same precision that utcText
    // writes.
    return UpdateRecord::Time(std::chrono::seconds(seconds) + Milliseconds(milliseconds));
}

std::string historyLine(const UpdateRecord& record) {
    // These keys are the ones recordFromHistoryLine looks for; renaming one makes older lines read
    // as no record.
    const Json line = {
        {"started", utcText(record.started)},
        {"ended", utcText(record.ended)},
        {"printerModel", orNull(record.printerModel)},
        {"productId", orNull(record.productId)},
        {"serialNumber", orNull(record.serialNumber)},
        {"versionBefore", orNull(record.versionBefore)},
        {"versionAfter", orNull(record.versionAfter)},
        {"romFile", orNull(record.romFile)},
        {"romVersion", orNull(record.romVersion)},
        {"romDataSha256", orNull(record.romDataSha256)},
        {"romDataBytes", record.romDataBytes},
        {"bytesSent", record.bytesSent},
        {"status", toUInt(record.status)},
        {"statusName", statusName(record.status)},
        {"state", record.state},
        {"alert", record.alert},
        {"failedOperation", record.failedOperation},
        {"stageSeconds",
         {{"shift", secondsOrNull(record.stageSeconds.shift)},
          {"sending", secondsOrNull(record.stageSeconds.sending)},
          {"writing", secondsOrNull(record.stageSeconds.writing)}}},
    };
    // Texts from printers and file names need not be UTF-8: such bytes are replaced, never thrown.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<UpdateRecord> recordFromHistoryLine(std::string_view line) {
    // With exceptions off, bad JSON parses to a discarded value, which is not an object, so it
    // gives none.
    const Json object = Json::parse(line, nullptr, false);
    if (!object.is_object()) {
        return std::nullopt;
    }
    UpdateRecord record;
    std::uint32_t status = 0;
    // The && chain stops at the first field that fails; record is only returned when every read
    // succeeded.
    const bool complete =
        readTime(object, "started", record.started) && readTime(object, "ended", record.ended) &&
        readOptional(object, "printerModel", record.printerModel) &&
        readOptional(object, "productId", record.productId) &&
        readOptional(object, "serialNumber", record.serialNumber) &&
        readOptional(object, "versionBefore", record.versionBefore) &&
        readOptional(object, "versionAfter", record.versionAfter) &&
        readOptional(object, "romFile", record.romFile) &&
        readOptional(object, "romVersion", record.romVersion) &&
        readOptional(object, "romDataSha256", record.romDataSha256) &&
        readRequired(object, "romDataBytes", record.romDataBytes) &&
        readRequired(object, "bytesSent", record.bytesSent) && readRequired(object, "status", status) &&
        readRequired(object, "state", record.state) && readRequired(object, "alert", record.alert) &&
        readRequired(object, "failedOperation", record.failedOperation) &&
        readStageSeconds(object, record.stageSeconds);
    if (!complete) {
        return std::nullopt;
    }
    record.status = static_cast<Status>(status);
    return record;
}

} // namespace tov
