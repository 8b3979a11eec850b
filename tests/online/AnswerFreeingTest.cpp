// Where the request queue frees a delivered answer: the callback runs on the
// simulator thread, but what it does not keep (a parsed document of
// thousands of values, a long text) is freed on the queue's worker, so the
// frame that delivers pays for no large free. The program watches the
// process's frees for the answer's own blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OnlineTestSupport.h"
#include "TlsTestServer.h"
#include "core/SimulatorThread.h"
#include "support/HostileAnswers.h"
#include "support/WatchedFrees.h"

namespace {

class AnswerFreeing : public OnlineTest {
protected:
    gwtest::TlsTestServer server{gwtest::testCertificates().loopback};
};

TEST_F(AnswerFreeing, WhatTheCallbackDoesNotKeepIsFreedOffTheSimulatorThread) {
    struct Case {
        const char* name;
        AnswerLimits limits;
        std::string body;
    };
    const Case cases[] = {
        // The document's root object: its members go with it.
        {"a parsed profile", answerlimits::aircraftProfile, gwtest::manyKeys(250)},
        // The body itself, handed over as it came.
        {"a long text", answerlimits::text, std::string(1 << 20, 't')},
    };
    queue()->start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.serve("/answer", {200, c.body});
        bool delivered = false;
        HTTPSendStruct request;
        request.host = "127.0.0.1";
        request.port = server.port();
        request.target = "/answer";
        request.answerLimits = c.limits;
        request.callback = [&delivered](ServerAnswer& answer) {
            ASSERT_TRUE(gw::onSimulatorThread());
            ASSERT_TRUE(answer.document() || (answer.text && answer.text->size() == (1u << 20)));
            watched_frees::watch(answer.document() ? static_cast<const void*>(answer.document())
                                                   : static_cast<const void*>(answer.text->data()));
            delivered = true;
        };
        queue()->send(request);
        ASSERT_TRUE(runUntil([&] { return delivered && watched_frees::freedWhere != 0; }));
        EXPECT_EQ(watched_frees::freedWhere, 2) << "freed on the simulator thread";
    }
}

}  // namespace
