#include "core/GeneralConfig.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <vector>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <nlohmann/json.hpp>

#include "core/AtomicFile.h"
#include "core/InputFile.h"
#include "core/JsonDocument.h"
#include "core/JsonText.h"
#include "core/Log.h"
#include "core/SaveFile.h"
#include "online/OnlineInfo.h"
#include "online/VAInfo.h"
#include "ui/WelcomeWindow.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// Positions are written only when present, the repository only when not empty,
// everything else always.
enum class Kind { Flag, Integer, Position, OnlineMode, VaRepository, UserID };

// One entry of the settings file. The table is in file order (the order save
// writes); loadStep is the order in which load applies the entries, so that
// the online mode is set before the virtual airline's repository.
struct SettingKey {
    const char* path;  // key path, groups joined by "."
    Kind kind;
    int loadStep;
    bool GeneralConfig::*flag = nullptr;
    int GeneralConfig::*integer = nullptr;
    std::optional<WndRect> GeneralConfig::*position = nullptr;
    int readDefault = 0;  // flags: 0 or 1
};

SettingKey specialKey(const char* path, int step, Kind kind, int readDefault = 0) {
    SettingKey k{path, kind, step};
    k.readDefault = readDefault;
    return k;
}

SettingKey flagKey(const char* path, int step, bool GeneralConfig::*field, bool readDefault) {
    SettingKey k{path, Kind::Flag, step};
    k.flag = field;
    k.readDefault = readDefault ? 1 : 0;
    return k;
}
SettingKey integerKey(const char* path, int step, int GeneralConfig::*field, int readDefault) {
    SettingKey k{path, Kind::Integer, step};
    k.integer = field;
    k.readDefault = readDefault;
    return k;
}
SettingKey positionKey(const char* path, int step, std::optional<WndRect> GeneralConfig::*field) {
    SettingKey k{path, Kind::Position, step};
    k.position = field;
    return k;
}

using GC = GeneralConfig;
const std::vector<SettingKey>& settingsFile() {
    static const std::vector<SettingKey> keys = {
        flagKey("units.rwy_dimensions_in_ft", 7, &GC::rwyDimensionsInFt, false),
        integerKey("report.hide_time", 8, &GC::reportHideTime, 60),
        integerKey("report.show_mode", 9, &GC::reportShowMode, 1),
        flagKey("dev_mode", 1, &GC::devMode, false),
        flagKey("report.auto_save", 10, &GC::reportAutoSave, true),
        specialKey("online_mode", 2, Kind::OnlineMode, true),
        flagKey("anonymous_usage_data", 3, &GC::anonymousUsageData, true),
        flagKey("show_splashScreen", 4, &GC::showSplashScreen, true),
        flagKey("loadOldReports", 5, &GC::loadOldReports, true),
        flagKey("report.short.enabeld", 11, &GC::shortReportEnabled, true),
        positionKey("report.short.pos", 14, &GC::shortReportPos),
        positionKey("report.detailed.pos", 15, &GC::detailedReportPos),
        specialKey("va.github", 6, Kind::VaRepository),
        flagKey("approachMonitor.enabled", 13, &GC::approachMonitorEnabled, true),
        positionKey("approachMonitor.pos", 16, &GC::approachMonitorPos),
        flagKey("touchdownIndicator.enabled", 12, &GC::touchdownIndicatorEnabled, false),
        positionKey("touchdownIndicator.pos", 17, &GC::touchdownIndicatorPos),
        specialKey("userID", 18, Kind::UserID),
    };
    return keys;
}

std::vector<const SettingKey*> inLoadOrder() {
    std::vector<const SettingKey*> keys;
    for (const SettingKey& k : settingsFile()) keys.push_back(&k);
    std::sort(keys.begin(), keys.end(),
              [](const SettingKey* a, const SettingKey* b) { return a->loadStep < b->loadStep; });
    return keys;
}

std::vector<std::string> splitPath(const char* path) {
    std::vector<std::string> segments;
    std::stringstream in(path);
    std::string segment;
    while (std::getline(in, segment, '.')) segments.push_back(segment);
    return segments;
}

// The value at a key path, or null when a group or the key is absent. A group
// that is present but no object is a type error of the JSON library.
const json* find(const json& document, const char* path) {
    const json* node = &document;
    for (const std::string& key : splitPath(path)) {
        if (!node->is_object())
            throw json::type_error::create(
                306, "cannot read key " + key + " from a " + std::string(node->type_name()),
                node);
        const auto it = node->find(key);
        if (it == node->end()) return nullptr;
        node = &*it;
    }
    return node;
}

json& slot(json& document, const char* path) {
    json* node = &document;
    for (const std::string& key : splitPath(path)) node = &(*node)[key];
    return *node;
}

// The JSON library's conversion to int (fractions truncated, booleans 0 or 1),
// saturated so that a huge number cannot overflow.
int readInt(const json& value) {
    if (value.is_number_float()) {
        const double d = std::trunc(value.get<double>());
        if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
        if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
        return static_cast<int>(d);
    }
    if (value.is_number_unsigned())
        return static_cast<int>(std::min<std::uint64_t>(value.get<std::uint64_t>(), INT_MAX));
    if (value.is_number_integer()) {
        const std::int64_t v = value.get<std::int64_t>();
        return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
    }
    return value.get<int>();  // booleans convert; anything else is a type error
}

// A rectangle object that holds "left"; anything else is not taken.
std::optional<WndRect> readPosition(const json& value) {
    if (!value.is_object() || !value.contains("left")) return std::nullopt;
    const auto side = [&](const char* name) {
        const auto it = value.find(name);
        return it == value.end() ? 0 : readInt(*it);
    };
    return WndRect{side("left"), side("top"), side("right"), side("bottom")};
}

json positionToJson(const WndRect& r) {
    json j = json::object();
    j["left"] = r.left;
    j["top"] = r.top;
    j["right"] = r.right;
    j["bottom"] = r.bottom;
    return j;
}

// What one key of the file yields: the value to apply, already converted.
struct KeyValue {
    bool flag = false;
    int integer = 0;
    std::optional<WndRect> position;  // none: the position stays as it is
    std::string text;
};

KeyValue readDefault(const SettingKey& key) {
    KeyValue v;
    v.flag = key.readDefault != 0;
    v.integer = key.readDefault;
    if (key.kind == Kind::UserID) v.text = "acb";  // no valid UUID: a new ID is made
    return v;
}

// Reads one key; a wrong type raises the JSON library's error.
KeyValue readKey(const SettingKey& key, const json& document) {
    const json* value = find(document, key.path);
    KeyValue v = readDefault(key);
    if (value == nullptr) return v;
    switch (key.kind) {
        case Kind::Flag:
        case Kind::OnlineMode: v.flag = value->get<bool>(); break;
        case Kind::Integer: v.integer = readInt(*value); break;
        case Kind::Position: v.position = readPosition(*value); break;
        case Kind::VaRepository:
        case Kind::UserID: v.text = value->get<std::string>(); break;
    }
    return v;
}

std::string shortened(const std::string& id) { return id.substr(0, 8) + "\xE2\x80\xA6"; }

}  // namespace

// Applies and writes the table; a friend, so the table reaches every field.
struct SettingsFile {
    static void apply(GeneralConfig& c, const SettingKey& key, const KeyValue& v) {
        switch (key.kind) {
            case Kind::Flag: c.*key.flag = v.flag; break;
            case Kind::Integer: c.*key.integer = v.integer; break;
            case Kind::Position:
                if (v.position) c.*key.position = v.position;
                break;
            case Kind::OnlineMode: c.set_onlineMode(v.flag); break;
            case Kind::VaRepository: c.set_va_github(v.text); break;
            case Kind::UserID: c.setUserID(v.text); break;
        }
    }

    static void write(const GeneralConfig& c, const SettingKey& key, json& document) {
        switch (key.kind) {
            case Kind::Flag: slot(document, key.path) = c.*key.flag; break;
            case Kind::Integer: slot(document, key.path) = c.*key.integer; break;
            case Kind::Position:
                if (c.*key.position) slot(document, key.path) = positionToJson(*(c.*key.position));
                break;
            case Kind::OnlineMode: slot(document, key.path) = c.onlineMode; break;
            case Kind::VaRepository:
                if (!c.va_github.empty()) slot(document, key.path) = c.va_github;
                break;
            case Kind::UserID: slot(document, key.path) = c.getUserIDString(); break;
        }
    }

    // What the file must not lose before a save replaces it; false (after
    // logging) when it must stay as it is.
    static bool keepBeforeReplacing(GeneralConfig& c) {
        return moveUnreadableAside(c) && copyRejectedAside(c);
    }

    // Moves a file that could not be read aside before it is replaced; false
    // (after logging) when it must stay where it is.
    static bool moveUnreadableAside(GeneralConfig& c) {
        std::error_code ec;
        if (!c.file.unreadable || !fs::exists(c.path, ec)) {
            c.file.unreadable = false;
            return true;
        }
        if (gw::isWriteProtected(c.path)) return true;  // the atomic write refuses it
        const gw::MoveResult moved = gw::moveAsideWithoutReplacing(c.path, ".unreadable");
        if (!moved.ok) {
            Log(ERROR, "Could not move the unreadable settings file (%s) aside, left unchanged: %s",
                c.path.c_str(), moved.error.c_str());
            return false;
        }
        Log(ERROR, "The settings file (%s) could not be read and was moved aside as %s",
            c.path.c_str(), moved.movedTo.c_str());
        c.file.unreadable = false;
        return true;
    }

    // Keeps a copy of a file with a rejected key, as the pilot wrote it,
    // before a save replaces it; false (after logging) when it must stay.
    static bool copyRejectedAside(GeneralConfig& c) {
        if (!c.file.rejectedKey || gw::inputKind(c.path) != gw::InputKind::Regular) {
            c.file.rejectedKey = false;
            return true;
        }
        if (gw::isWriteProtected(c.path)) return true;  // the atomic write refuses it
        gw::MoveResult copied;
        try {
            copied = gw::copyAsideWithoutReplacing(gw::resolveLink(c.path), ".rejected",
                                                   gw::readRegularFile(c.path, gw::kJsonFileLimit));
        } catch (const std::exception& e) {
            copied.error = e.what();
        }
        if (!copied.ok) {
            Log(ERROR, "Could not keep a copy of the settings file (%s), left unchanged: %s",
                c.path.c_str(), copied.error.c_str());
            return false;
        }
        Log(ERROR, "The settings file (%s) held a key of the wrong type; it is kept as %s",
            c.path.c_str(), copied.movedTo.c_str());
        c.file.rejectedKey = false;
        return true;
    }
};

GeneralConfig* GeneralConfig::Instance() {
    static GeneralConfig instance;
    return &instance;
}

const nlohmann::ordered_json& GeneralConfig::getDocument() const {
    static const json null;
    return document ? *document : null;
}

void GeneralConfig::set_onlineMode(bool on) {
    if (on == onlineMode) return;
    onlineMode = on;
    if (on) {
        Log(DEBUG, "GW OnlineMode ENABLED");
        OnlineInfo::Instance()->downloadVersionInfo();
    } else {
        Log(DEBUG, "GW OnlineMode DISABLED");
    }
}

void GeneralConfig::set_va_github(std::string repository) {
    va_github = std::move(repository);
    if (!va_github.empty()) {
        Log(DEBUG, "VA Set");
        VAInfo::Instance()->downloadVersionInfo();
    } else {
        Log(DEBUG, "VA Reset");
        *VAInfo::Instance() = VAInfo();
    }
}

std::string GeneralConfig::getUserIDString() const { return boost::uuids::to_string(getUserID()); }

std::string GeneralConfig::getUserIDLogString() const { return shortened(getUserIDString()); }

void GeneralConfig::setUserID(std::string text) {
    try {
        const boost::uuids::uuid parsed = boost::uuids::string_generator()(text);
        const int version = parsed.data[6] >> 4;
        if (version >= 1 && version <= 5) {
            userID.set(parsed);
            return;
        }
    } catch (...) {
        // Not a UUID text: a new ID is made below.
    }
    try {
        userID.set(boost::uuids::random_generator()());
        WelcomeWindow::Instance()->show(true, true);
        save();
    } catch (const std::exception&) {
        Log(ERROR, "Could not set userID");
    }
}

bool GeneralConfig::compare(const GeneralConfig& o) const {
    return reportAutoSave == o.reportAutoSave && onlineMode == o.onlineMode &&
           showSplashScreen == o.showSplashScreen && rwyDimensionsInFt == o.rwyDimensionsInFt &&
           reportHideTime == o.reportHideTime && reportShowMode == o.reportShowMode &&
           shortReportEnabled == o.shortReportEnabled && va_github == o.va_github &&
           anonymousUsageData == o.anonymousUsageData &&
           approachMonitorEnabled == o.approachMonitorEnabled &&
           touchdownIndicatorEnabled == o.touchdownIndicatorEnabled &&
           loadOldReports == o.loadOldReports &&
           shortReportPos.has_value() == o.shortReportPos.has_value();
}

bool GeneralConfig::save() {
    reportShowMode = std::clamp(reportShowMode, 0, 3);
    reportHideTime = std::clamp(reportHideTime, 3, 9999);
    json built = json::object();
    for (const SettingKey& key : settingsFile()) SettingsFile::write(*this, key, built);
    document = std::make_shared<const json>(std::move(built));
    return gw::saveTextFile(
        path, [this] { return gw::jsonFileText(*document); },
        [this] { return SettingsFile::keepBeforeReplacing(*this); });
}

bool GeneralConfig::load() {
    Log(DEBUG, "%s", ("LoadFile(" + path + ")").c_str());
    document = std::make_shared<const json>(json::object());
    json parsed = json::object();
    try {
        if (!fs::exists(path)) {
            Log(INFO, "GeneralConfig does not exist yet");
        } else {
            // The first JSON value; text after it is ignored.
            parsed = gw::parseJsonDocument(gw::readRegularFile(path, gw::kJsonFileLimit));
        }
    } catch (const std::exception& e) {
        Log(ERROR, "Could not load file (%s) : %s", path.c_str(), e.what());
        file.unreadable = true;
        return false;
    }
    document = std::make_shared<const json>(parsed);
    file.forget();

    if (!parsed.is_object()) {
        // Nothing of the file can be applied, and it holds no user ID.
        file.unreadable = true;
        setUserID("acb");
        Log(ERROR, "Could not process GeneralConfig");
        return false;
    }

    bool everyKeyRead = true;
    try {
        for (const SettingKey* key : inLoadOrder()) {
            KeyValue value;
            try {
                value = readKey(*key, parsed);
            } catch (const json::exception& e) {
                // One wrong-typed key costs only that key, never the user ID.
                Log(ERROR, "GeneralConfig: %s has the wrong type, using its default (%s)",
                    key->path, e.what());
                value = readDefault(*key);
                everyKeyRead = false;
                file.rejectedKey = true;
            }
            SettingsFile::apply(*this, *key, value);
        }
    } catch (const std::exception& e) {
        // A failure outside the file's keys; the stored user ID still applies.
        try {
            const json* id = find(parsed, "userID");
            setUserID(id && id->is_string() ? id->get<std::string>() : "acb");
        } catch (...) {
        }
        Log(ERROR, "Could not process GeneralConfig");
        return false;
    }
    return everyKeyRead;
}
