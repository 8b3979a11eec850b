/*
 * Hashes a report: the document's file text, then the build-fixed four-digit seed, go into one MD5
 * digest; a seed that is not four decimal digits stops the build.
 */
#include "analysis/ReportHash.h"

#include <nlohmann/json.hpp>

#include "analysis/MD5.h"
#include "core/JsonText.h"

#ifndef GW_REPORT_SEED
#error "GW_REPORT_SEED must be set by the build"
#endif

namespace {
constexpr bool isSeed(const char* text) {
    for (int i = 0; i < 4; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return text[4] == '\0';
}
static_assert(sizeof(GW_REPORT_SEED) == 5 && isSeed(GW_REPORT_SEED),
              "GW_REPORT_SEED must be four decimal digits");
}  // namespace

const char SEED[] = GW_REPORT_SEED;

namespace gw {

std::string reportHash(const nlohmann::ordered_json& document) {
    MD5 digest;
    const std::string text = jsonFileText(document);
    digest.add(text.data(), text.size());
    // Minus one: only the four digits are hashed, not the literal's closing null.
    digest.add(SEED, sizeof(GW_REPORT_SEED) - 1);
    return digest.getHash();
}

}  // namespace gw
