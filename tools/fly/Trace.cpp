// The trace's rows: fixed decimals for the true values, the published
// datarefs as the host serves them.
#include "tools/fly/Trace.h"

#include <cstdarg>
#include <cstdio>

#include "core/PublishedDatarefTable.h"
#include "tools/scenario/Geo.h"

namespace fly {
namespace {

std::string csvText(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// One number formatted for the trace; the format is always a literal.
__attribute__((format(printf, 1, 2))) std::string number(const char* format, ...) {
    char buffer[64];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return buffer;
}

// The current value of a published dataref as a CSV field: empty when the
// plug-in does not publish it.
std::string publishedField(simhost::Host& host, const PublishedDataref& dataref) {
    if (!host.hasDataRef(dataref.name)) return "";
    switch (dataref.type) {
        case PublishedType::Text:
            return csvText(host.getText(dataref.name));
        case PublishedType::Int:
            return std::to_string(static_cast<long long>(host.get(dataref.name)));
        case PublishedType::Float:
            break;
    }
    return number("%.9g", host.get(dataref.name));
}

}  // namespace

void Trace::heldRow(simhost::Host& host, const scenario::State& s) {
    held_.emplace_back(host.elapsedSeconds(), fields(host, s));
}

void Trace::row(simhost::Host& host, const scenario::State& s) {
    if (!opened_) {
        opened_ = true;
        out_.open(path_);
        out_ << "time,true_lat,true_lon,true_agl_ft,true_vs_fpm,true_ias_kn,true_on_ground,true_cte_m,true_atd_m";
        for (const PublishedDataref& dataref : publishedDatarefs()) out_ << ',' << dataref.name;
        out_ << '\n';
        // The last held frame is the one this row follows: the flight's start.
        const double start = host.elapsedSeconds();
        for (const auto& [seconds, heldFields] : held_)
            if (seconds < start) out_ << number("%.4f", seconds - start) << heldFields << '\n';
        held_.clear();
    }
    out_ << number("%.4f", s.time) << fields(host, s) << '\n';
}

std::string Trace::fields(simhost::Host& host, const scenario::State& s) {
    using scenario::kFeetPerMetre;
    std::string line = ',' + number("%.9f", s.position.lat);
    line += ',' + number("%.9f", s.position.lon);
    line += ',' + number("%.3f", s.aglM * kFeetPerMetre);
    line += ',' + number("%.2f", s.verticalSpeedMps * kFeetPerMetre * 60);
    line += ',' + number("%.2f", s.indicatedKn);
    line += s.onGround ? ",1" : ",0";
    line += ',' + number("%.3f", s.centerlineM);
    line += ',' + number("%.3f", s.thresholdM);
    for (const PublishedDataref& dataref : publishedDatarefs()) line += ',' + publishedField(host, dataref);
    return line;
}

}  // namespace fly
