#include "RequestQueueAccess.h"
#include "InterfaceCapture.h"

#include <mutex>

#include "core/GeneralConfig.h"
#include "online/ManagedSendHTTP.h"
#include "online/OnlineInfo.h"
#include "online/VAInfo.h"
#include "rules/AircraftConfig.h"
#include "ui/SplashWindow.h"

void resetWindowInputs() {
    GeneralConfig::Instance()->set_va_github("");
    *GeneralConfig::Instance() = GeneralConfig();
    *OnlineInfo::Instance() = OnlineInfo();
    *VAInfo::Instance() = VAInfo();
    *AircraftConfig::Instance() = AircraftConfig();
    RequestQueueAccess::clear(true);
    SplashWindow::lastPos = 0;
    SplashWindow::lastPos2 = 200;
}
