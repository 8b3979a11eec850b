/*
 * Tears down at plug-in stop: table windows first, then deferred deletions.
 */
#include "ui/WindowInstances.h"

#include "ui/ImgWindow.h"

void destroyWindows() {
    destroyInOrder(ProcessWindows{});
    ImgWindow::DeletePendingWindows();
}
