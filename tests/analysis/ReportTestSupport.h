// Shared by the report tests: a fresh headless simulator in a temporary
// simulator folder that is the working folder (the reports folder is relative
// to it), the settings' user ID the hand-written report files carry, and those
// files themselves.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "TestFiles.h"
#include "analysis/Recorder.h"
#include "analysis/Report.h"
#include "analysis/ReportHash.h"
#include "core/GeneralConfig.h"
#include "core/HostDatarefs.h"
#include "support/ComponentState.h"

namespace reporttest {

const std::string kUserID = "2f1e7a52-3c4b-4d6e-8f70-9a1b2c3d4e5f";
const std::string kReportsFolder = "./Output/preferences/Glideward/reports/";

// The hand-written report files and the identifiers they hold.
struct Golden {
    const char* file;
    const char* id;
};
const Golden kLanding{"landing.report", "6f9619ff-8b86-4011-b42d-00cf4fc964ff"};
const Golden kGoAround{"go-around.report", "3c1d2e4f-5a6b-4c7d-8e9f-a0b1c2d3e4f5"};
const Golden kNoApproach{"no-approach.report", "9b8a7c6d-5e4f-4a3b-9c2d-1e0f2a3b4c5d"};

inline std::string goldenText(const Golden& golden) {
    return readFile(std::string(GW_FIXTURES_DIR) + "/reports/" + golden.file);
}

// The files were signed with the build's default salt.
inline bool defaultSeed() { return std::string(SEED) == "4711"; }

// A document with a hash that matches it, as a file saved by the plug-in has.
inline nlohmann::ordered_json signedDocument(nlohmann::ordered_json document) {
    document.erase("hash");
    const std::string hash = gw::reportHash(document);
    document["hash"] = hash;
    return document;
}

class ReportFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        hostdata::reset();
        hostdata::defineBuiltinDatarefs();
        root = hostdata::host().makeTemporarySimRoot();
        std::filesystem::create_directories(root / "Output/preferences/Glideward");
        gwtest::resetComponents();
        GeneralConfig::Instance()->setUserID(kUserID);
    }
    void TearDown() override {
        gwtest::resetComponents();
        std::filesystem::current_path(previous);
        hostdata::host().reset();
    }

    // Writes a file into the reports folder (made when missing).
    std::string writeReport(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories(kReportsFolder);
        writeFile(kReportsFolder + name, text);
        return kReportsFolder + name;
    }

    std::filesystem::path previous;
    std::filesystem::path root;
};

}  // namespace reporttest
