// A report's file in the reports folder: written atomically, read with the
// bounds every outside document gets.
#include <boost/uuid/uuid_io.hpp>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "analysis/Report.h"
#include "core/AtomicFile.h"
#include "core/JsonDocument.h"
#include "core/JsonText.h"
#include "core/Log.h"

namespace fs = std::filesystem;

bool Report::save() {
    if (!valid) {
        Log(ERROR, "Could not save file. Invalid hash!");
        return false;
    }
    try {
        const std::string id = boost::uuids::to_string(analysis.id);
        const std::string path = gw::kReportsFolder + id + ".report";
        // This folder only: the ones above belong to the simulator.
        if (fs::create_directory(gw::kReportsFolder))
            Log(DEBUG, "Directory Created: %s", gw::kReportsFolder);
        Log(DEBUG, "Saving report: %s", id.c_str());
        const gw::WriteResult written = gw::writeFileAtomically(path, fileText());
        if (!written.ok) throw std::runtime_error(written.error);
        return true;
    } catch (const std::exception& e) {
        Log(ERROR, "Exception in (%s) = %s", __PRETTY_FUNCTION__, e.what());
    }
    return false;
}

std::string Report::fileText() const {
    const ordered_json document = to_json();
    if (!document.contains("hash")) throw std::runtime_error("the report has no JSON form");
    return gw::jsonFileText(document);
}

bool Report::load(const std::string& path) {
    ordered_json document;  // a missing file reads as null and fails in its first key
    try {
        if (fs::exists(path)) {
            document = gw::parseJsonDocument(gw::readRegularFile(path, gw::kJsonFileLimit));
        } else {
            Log(INFO, "Report does not exist yet");
        }
    } catch (const std::exception& e) {
        Log(ERROR, "Could not load report file (%s) : %s", path.c_str(), e.what());
        return false;
    }
    valid = fromDocument(document, true);
    return true;
}
