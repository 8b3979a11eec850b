// The detailed report window's upload controls in the headless simulator,
// against the TLS test server: "Re-send report" on the page by the upload
// state, and the developer's context menu items that send the shown report
// to the product's or the virtual airline's report server.
#include <boost/uuid/uuid_io.hpp>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "RequestQueueAccess.h"
#include "LogWatch.h"
#include "ReportWindowTestSupport.h"
#include "TestCertificates.h"
#include "TlsTestServer.h"
#include "online/ManagedSendHTTP.h"
#include "online/OnlineInfo.h"
#include "online/VAInfo.h"
#include "support/RunHostUntil.h"
#include "ui/DetailedReportWindow.h"

using namespace reportwindowtest;
using nlohmann::ordered_json;

namespace {

const ordered_json kPending = {{"received", "pending"}};
const ordered_json kAccepted = {{"received", "OK"}};

class UploadButtons : public ReportWindowTest {
protected:
    void SetUp() override {
        ReportWindowTest::SetUp();
        ::setenv("GLIDEWARD_EXTRA_CA_FILE", gwtest::testCertificates().trustedCaFile.c_str(), 1);
        // Both report servers on the test server, each under its own path.
        const std::string host = server.hostAndPort();
        ASSERT_TRUE(OnlineInfo::Instance()->processDownloadedVersionInfo(
            R"({"va": {"report_server": {"host": ")" + host + R"(", "target": "/official"}}})"));
        GeneralConfig::Instance()->set_va_github("air/line");
        ASSERT_TRUE(VAInfo::Instance()->processDownloadedVersionInfo(
            R"({"va": {"report_server": {"enabled": true, "host": ")" + host + R"(", "target": "/va"}}})"));
        server.serve("/official/new", {200, "thanks"});
        server.serve("/va/new", {200, R"({"received":"OK"})"});
        // Setting the airline files a request for its version information.
        forgetRequests();
    }
    void TearDown() override {
        queue()->stop();
        ::unsetenv("GLIDEWARD_EXTRA_CA_FILE");
        ReportWindowTest::TearDown();
    }
    void destroyWindows() override { window.reset(); }

    static ManagedSendHTTP* queue() { return ManagedSendHTTP::Instance(); }
    static void forgetRequests() { RequestQueueAccess::clear(); }
    // The requests waiting in the queue: target and whether a reply is awaited.
    static std::vector<std::pair<std::string, bool>> queuedUploads() {
        std::vector<std::pair<std::string, bool>> uploads;
        for (const HTTPSendStruct& request : RequestQueueAccess::queued())
            uploads.emplace_back(request.target, static_cast<bool>(request.callback));
        return uploads;
    }
    static std::optional<ordered_json> statusOf(const Report& report) {
        std::optional<ordered_json> status;
        const bool listed = Recorder::Instance()->withReport(
            report.analysis.id, [&](const Report& found) { status = found.serverStatus; });
        EXPECT_TRUE(listed);
        return status;
    }
    // Starts the queue and runs the simulator until it is empty and the
    // server has taken `uploads` requests (the worker runs in real time).
    bool deliver(int uploads) {
        queue()->start();
        const auto delivered = [&] {
            return RequestQueueAccess::queuedCount() == 0 && static_cast<int>(server.received().size()) >= uploads;
        };
        return gwtest::runHostUntil(host, delivered,
                                    {gwtest::kFrameByFrame, std::chrono::milliseconds(1), std::chrono::seconds(20)});
    }

    Captured<DetailedReportWindow>& shown(Report report) {
        list({std::move(report)});
        window = std::make_unique<Captured<DetailedReportWindow>>();
        window->showLastPage(9999);
        host.runFrames(2);
        return *window;
    }
    // Finds the button with this label in the window's scrolling region, or in
    // the popup open in front of it, by moving the mouse down a column from
    // `from` until Dear ImGui reports the button hovered; clicks it there when
    // asked. False when no point of the column is on the button. (An open
    // popup ends the frame's text log, so its items are found this way.)
    bool clickButton(const char* label, int x, int from, bool inPopup, bool click = true) {
        ImGuiID button = 0;
        bool hovered = false;
        window->during = [&] {
            ImGuiContext& g = *ImGui::GetCurrentContext();
            ImGuiWindow* region = nullptr;
            if (inPopup) {
                if (!g.OpenPopupStack.empty()) region = g.OpenPopupStack.back().Window;
            } else {
                for (ImGuiWindow* w : g.Windows)
                    if (w->ParentWindow == ImGui::GetCurrentWindow() && (w->Flags & ImGuiWindowFlags_ChildWindow))
                        region = w;
            }
            button = region ? region->GetID(label) : 0;
            hovered = button != 0 && g.HoveredId == button;
        };
        const simhost::WindowView v = view(*window);
        for (int y = from; y > v.bottom; y -= 3) {
            host.moveMouse(x, y);
            host.runFrames(1);
            if (!hovered) continue;
            window->during = nullptr;
            if (click) host.click(x, y);
            return true;
        }
        window->during = nullptr;
        return false;
    }
    // Opens the context menu with the right mouse button near the top left of
    // the scrolling region.
    void openContextMenu() {
        const simhost::WindowView v = view(*window);
        host.click(v.left + 20, v.top - 80, true);
        host.runFrames(1);
    }
    bool clickMenuButton(const char* label, bool click = true) {
        const simhost::WindowView v = view(*window);
        return clickButton(label, v.left + 50, v.top - 80, true, click);
    }

    gwtest::TlsTestServer server{gwtest::testCertificates().loopback};
    std::unique_ptr<Captured<DetailedReportWindow>> window;
};

Report withStatus(std::optional<ordered_json> status) {
    Report report = completeLanding();
    report.serverStatus = std::move(status);
    return report;
}

}  // namespace

TEST_F(UploadButtons, ReSendIsOfferedWhileTheAirlineHasNotTakenTheReport) {
    const struct {
        const char* name;
        std::optional<ordered_json> status;
        bool resend;
    } cases[] = {
        {"no upload", std::nullopt, false},
        {"pending", kPending, true},
        {"no reply", ordered_json{{"received", "ERROR"}, {"reason", "No return content"}}, true},
        {"no \"received\" member", ordered_json::object(), true},
        {"rejected", ordered_json{{"received", "rejected"}, {"reason", "Unknown pilot"}}, true},
        {"accepted", kAccepted, false},
        {"already received", ordered_json{{"received", "rejected"}, {"reason", "Already received"}}, false},
        {"another answer", ordered_json{{"received", "queued"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Captured<DetailedReportWindow>& w = shown(withStatus(c.status));
        ASSERT_TRUE(w.drew("Aircraft")) << w.texts;
        EXPECT_EQ(w.drew("Re-send report"), c.resend) << w.texts;
    }
    EXPECT_TRUE(queuedUploads().empty()) << "drawing sends nothing";
}

TEST_F(UploadButtons, ReSendUploadsTheReportOnceAndTheAirlinesReplyReachesIt) {
    const Report report = withStatus(ordered_json{{"received", "ERROR"}, {"reason", "No return content"}});
    Captured<DetailedReportWindow>& w = shown(report);
    const simhost::WindowView v = view(w);
    ASSERT_TRUE(clickButton("Re-send report", v.left + 20, v.top - 40, false));

    // Marked before the request leaves: the page tells the pilot it is on its way.
    EXPECT_EQ(statusOf(report), kPending);
    EXPECT_EQ(queuedUploads(), (std::vector<std::pair<std::string, bool>>{{"/va/new", true}}));
    ASSERT_TRUE(deliver(1));
    host.runFrames(30);
    const std::vector<gwtest::TlsTestServer::Received> received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].target, "/va/new");
    EXPECT_NE(received[0].body.find(boost::uuids::to_string(report.analysis.id)), std::string::npos);
    EXPECT_EQ(statusOf(report), kAccepted);

    // The page follows: accepted, so no button any more.
    host.moveMouse(v.left + 200, v.bottom + 20);
    host.runFrames(1);
    EXPECT_TRUE(w.drew("VA Server")) << w.texts;
    EXPECT_FALSE(w.drew("Re-send report")) << w.texts;
}

TEST_F(UploadButtons, TheSendItemsAreForDevelopersAndSendToTheServerTheyName) {
    shown(withStatus(std::nullopt));
    openContextMenu();
    EXPECT_TRUE(clickMenuButton("Reset window position (top right)", false));
    EXPECT_FALSE(clickMenuButton("Send to official server", false));
    EXPECT_FALSE(clickMenuButton("Send to VA server", false));

    GeneralConfig::Instance()->devMode = true;
    const struct {
        const char* item;
        const char* target;
        bool awaitsReply;
        std::optional<ordered_json> stateBeforeReply, stateAfterReply;
    } cases[] = {
        {"Send to official server", "/official/new", false, std::nullopt, std::nullopt},
        {"Send to VA server", "/va/new", true, kPending, kAccepted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        queue()->stop();
        const std::size_t before = server.received().size();
        const Report report = withStatus(std::nullopt);
        shown(report);
        openContextMenu();
        ASSERT_TRUE(clickMenuButton(c.item));
        EXPECT_EQ(queuedUploads(), (std::vector<std::pair<std::string, bool>>{{c.target, c.awaitsReply}}));
        EXPECT_EQ(statusOf(report), c.stateBeforeReply);
        ASSERT_TRUE(deliver(static_cast<int>(before) + 1));
        host.runFrames(30);
        const std::vector<gwtest::TlsTestServer::Received> received = server.received();
        ASSERT_EQ(received.size(), before + 1);
        EXPECT_EQ(received.back().target, c.target);
        EXPECT_EQ(statusOf(report), c.stateAfterReply);
        // The button closed the menu: the page's text log is whole again.
        host.moveMouse(view(*window).left + 200, view(*window).bottom + 20);
        host.runFrames(1);
        EXPECT_TRUE(window->drew("Requirements")) << window->texts;
    }
}

TEST_F(UploadButtons, AnAirlineServerThatIsDisabledLeavesTheStateAsItWas) {
    ASSERT_TRUE(VAInfo::Instance()->processDownloadedVersionInfo(
        R"({"va": {"report_server": {"enabled": false, "host": ")" + server.hostAndPort() +
        R"(", "target": "/va"}}})"));
    const ordered_json failed = {{"received", "ERROR"}, {"reason", "No return content"}};
    const Report report = withStatus(failed);
    Captured<DetailedReportWindow>& w = shown(report);
    LogWatch log;
    const simhost::WindowView v = view(w);
    ASSERT_TRUE(clickButton("Re-send report", v.left + 20, v.top - 40, false));
    EXPECT_TRUE(log.contains("[ERROR] Could not send. ReportServer DISABLED")) << log.dump();
    EXPECT_TRUE(queuedUploads().empty());
    EXPECT_EQ(statusOf(report), failed) << "nothing is on its way: no \"pending\"";
}
