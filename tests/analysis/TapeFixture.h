// A test of the analysis over recorded samples: the components fresh around
// each test with an aircraft profile of its own, samples made in the headless
// host, and no call of the simulator off its thread or fault left behind.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "TapeSamples.h"
#include "core/HostDatarefs.h"
#include "rules/AircraftConfig.h"
#include "support/ComponentState.h"

namespace tapetest {

class RecordedSamplesTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostdata::resetAsPlugin();
        std::filesystem::create_directories("Output/preferences/Glideward");
        gwtest::resetComponents();
        *AircraftConfig::Instance() = AircraftConfig("A320", "Someone", false);
        samples = std::make_unique<SampleMaker>();
        hostdata::setBuiltinDatarefs(0);
    }
    void TearDown() override {
        gwtest::resetComponents();
        EXPECT_TRUE(hostdata::host().offMainThreadCalls().empty());
        EXPECT_TRUE(hostdata::host().faults().empty());
        hostdata::reset();
    }

    std::unique_ptr<SampleMaker> samples;
};

}  // namespace tapetest
