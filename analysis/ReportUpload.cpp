// A report's upload to a report server, and the virtual airline's reply,
// which reaches the report by its identifier in the recorder's list.
#include <boost/uuid/uuid_io.hpp>
#include <stdexcept>
#include <utility>

#include "analysis/Recorder.h"
#include "analysis/Report.h"
#include "core/JsonText.h"
#include "core/Log.h"
#include "online/ManagedSendHTTP.h"
#include "online/OnlineEndpoints.h"
#include "online/ServerReply.h"

void Report::sendToServer(Report_server server) const {
    if (!server.enabled) {
        Log(ERROR, "Could not send. ReportServer DISABLED");
        return;
    }
    const ordered_json document = to_json();
    if (!document.contains("hash")) throw std::runtime_error("the report has no JSON form");
    HTTPSendStruct request;
    // A host may name its port ("127.0.0.1:8443"); otherwise it is 443.
    splitHostAndPort(server.host, request.host, request.port);
    request.verb = POST;
    request.target = server.target + "/new";
    request.body = gw::jsonFileText(document);
    request.answerLimits = answerlimits::serverReply;
    if (server.source == VIRTUALAIRLINE) {
        // By identifier: the list may have changed, or been emptied, by the time the reply comes.
        const boost::uuids::uuid id = analysis.id;
        request.callback = [id](ServerAnswer& answer) { processServerResponse(id, answer); };
    }
    ManagedSendHTTP::Instance()->send(std::move(request));
}

void Report::processServerResponse(const boost::uuids::uuid& id, const std::optional<std::string>& result) {
    processServerResponse(id, ServerAnswer::read(result, answerlimits::serverReply));
}

void Report::processServerResponse(const boost::uuids::uuid& id, const ServerAnswer& answer) {
    // Read before the lock is taken: the analysis threads never wait on it.
    std::optional<ordered_json> state = gw::uploadStateFor(answer);
    if (!state) return;
    const bool listed = Recorder::Instance()->withReport(id, [&](Report& report) {
        report.serverStatus = std::move(*state);
        Log(DEBUG, "Server reply stored in report %s", boost::uuids::to_string(id).c_str());
    });
    if (!listed)
        Log(DEBUG, "Server reply for report %s dropped: the report is no longer listed",
            boost::uuids::to_string(id).c_str());
}
