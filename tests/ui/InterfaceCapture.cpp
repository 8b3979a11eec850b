/*
 * Returns the process-wide components and the splash marquee to their start.
 */
#include "InterfaceCapture.h"

#include "support/ComponentState.h"
#include "ui/SplashWindow.h"

void resetWindowInputs() {
    gwtest::resetComponents();
    SplashWindow::lastPos = 0;
    SplashWindow::lastPos2 = 200;
}
