// Basic types and export macros of the simulator's plug-in interface, declared
// by us from the published SDK documentation (the SDK itself is not vendored).
#pragma once

#ifdef __cplusplus
#define XPLM_EXTERN_C extern "C"
#else
#define XPLM_EXTERN_C
#endif

// Everything the simulator (or our headless host) exports to plug-ins.
#define XPLM_API XPLM_EXTERN_C __attribute__((visibility("default")))
// The five entry points a plug-in exports to the simulator.
#define PLUGIN_API XPLM_EXTERN_C __attribute__((visibility("default")))

typedef int XPLMPluginID;

#define XPLM_NO_PLUGIN_ID (-1)
#define XPLM_PLUGIN_XPLANE (0)

typedef int XPLMKeyFlags;
enum {
    xplm_ShiftFlag = 1,
    xplm_OptionAltFlag = 2,
    xplm_ControlFlag = 4,
    xplm_DownFlag = 8,
    xplm_UpFlag = 16
};

// Virtual key codes used by the windows' keyboard handling.
#define XPLM_VK_BACK 0x08
#define XPLM_VK_TAB 0x09
#define XPLM_VK_RETURN 0x0D
#define XPLM_VK_ESCAPE 0x1B
#define XPLM_VK_SPACE 0x20
#define XPLM_VK_PRIOR 0x21
#define XPLM_VK_NEXT 0x22
#define XPLM_VK_END 0x23
#define XPLM_VK_HOME 0x24
#define XPLM_VK_LEFT 0x25
#define XPLM_VK_UP 0x26
#define XPLM_VK_RIGHT 0x27
#define XPLM_VK_DOWN 0x28
#define XPLM_VK_INSERT 0x2D
#define XPLM_VK_DELETE 0x2E
#define XPLM_VK_A 0x41
#define XPLM_VK_C 0x43
#define XPLM_VK_V 0x56
#define XPLM_VK_X 0x58
#define XPLM_VK_Y 0x59
#define XPLM_VK_Z 0x5A
#define XPLM_VK_ENTER 0xBB

typedef int XPLMMouseStatus;
enum {
    xplm_MouseDown = 1,
    xplm_MouseDrag = 2,
    xplm_MouseUp = 3
};

typedef int XPLMCursorStatus;
enum {
    xplm_CursorDefault = 0,
    xplm_CursorHidden = 1,
    xplm_CursorArrow = 2,
    xplm_CursorCustom = 3
};
