// The simulator's log and its command system.
#pragma once
#include "XPLMDefs.h"

// Writes the string to the simulator's log as given; no newline is added.
XPLM_API void XPLMDebugString(const char* inString);

typedef void* XPLMCommandRef;

// Begin once on press, Continue each frame while held, End once on release.
typedef int XPLMCommandPhase;
enum {
    xplm_CommandBegin = 0,
    xplm_CommandContinue = 1,
    xplm_CommandEnd = 2
};

// Returns 1 to let the command go on to later handlers, 0 to consume it.
typedef int (*XPLMCommandCallback_f)(XPLMCommandRef inCommand, XPLMCommandPhase inPhase,
                                     void* inRefcon);

// Returns null when no command has that name.
XPLM_API XPLMCommandRef XPLMFindCommand(const char* inName);
XPLM_API void XPLMCommandBegin(XPLMCommandRef inCommand);
XPLM_API void XPLMCommandEnd(XPLMCommandRef inCommand);
XPLM_API void XPLMCommandOnce(XPLMCommandRef inCommand);
// Returns the existing command when one with that name already exists.
XPLM_API XPLMCommandRef XPLMCreateCommand(const char* inName, const char* inDescription);
// inBefore set to 1 runs the handler before the simulator's own handling, 0 after it.
XPLM_API void XPLMRegisterCommandHandler(XPLMCommandRef inComand, XPLMCommandCallback_f inHandler,
                                         int inBefore, void* inRefcon);
XPLM_API void XPLMUnregisterCommandHandler(XPLMCommandRef inComand,
                                           XPLMCommandCallback_f inHandler, int inBefore,
                                           void* inRefcon);
