// Where reports are uploaded: a report server as a source's version document
// describes it, and which source that is.
#pragma once
#include <string>

#include "online/semver.h"

// 0 undefined, 1 the product's own repository, 2 the virtual airline's.
enum OnlineSource : int { UNDEFINED = 0, OFFICIAL = 1, VIRTUALAIRLINE = 2 };

struct Report_server {
    bool enabled = false;
    std::string host;
    std::string target;
    OnlineSource source = UNDEFINED;
    semver::version min{1, 2, 0};
    semver::version max{1, 2, 0};

    std::string OnlineSource_string() const {
        switch (source) {
            case OFFICIAL: return "OFFICIAL";
            case VIRTUALAIRLINE: return "VA";
            default: return "OTHER";
        }
    }
};
