// A plug-in built the way the release must not be: it shows a symbol beside
// the entry points, needs the shared C++ runtime and a glibc 2.36 function,
// calls a function that neither the C library nor the simulator has, and
// keeps its symbol table. The library check must refuse each of these.
#include <stdlib.h>

#include <string>

extern "C" void OtherPluginFunction();

#define EXPORTED extern "C" __attribute__((visibility("default")))

EXPORTED int XPluginStart(char* name, char*, char*) {
    const std::string text = std::to_string(arc4random());
    name[0] = text[0];
    return 1;
}
EXPORTED void XPluginStop() {}
EXPORTED int XPluginEnable() { return 1; }
EXPORTED void XPluginDisable() {}
EXPORTED void XPluginReceiveMessage(int, int, void*) {}
EXPORTED void FaultyExtraExport() { OtherPluginFunction(); }
