// Opens a web address in the user's browser: on macOS through Launch
// Services; elsewhere the platform offers no opener to the plug-in and the
// attempt is logged.
#pragma once

void openLink(const char* address);
