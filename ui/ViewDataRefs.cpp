/*
 * Keeps handles to five simulator datarefs in one file-local struct that lookUpViewDataRefs fills.
 * Each reader checks its handle. Before the lookup, or when a dataref is not found, the readers
 * give false, a zeroed view part or 0.
 */
#include "ui/ViewDataRefs.h"

#include "XPLMDataAccess.h"

namespace imgwindow {
namespace {

struct ViewDataRefs {
    XPLMDataRef vrEnabled = nullptr;
    XPLMDataRef modelviewMatrix = nullptr;
    XPLMDataRef viewport = nullptr;
    XPLMDataRef projectionMatrix = nullptr;
    XPLMDataRef frameRatePeriod = nullptr;
};

ViewDataRefs refs;

}  // namespace

void lookUpViewDataRefs() {
    refs.vrEnabled = XPLMFindDataRef("sim/graphics/VR/enabled");
    refs.modelviewMatrix = XPLMFindDataRef("sim/graphics/view/modelview_matrix");
    refs.viewport = XPLMFindDataRef("sim/graphics/view/viewport");
    refs.projectionMatrix = XPLMFindDataRef("sim/graphics/view/projection_matrix");
    refs.frameRatePeriod = XPLMFindDataRef("sim/operation/misc/frame_rate_period");
}

bool vrEnabled() { return refs.vrEnabled && XPLMGetDatai(refs.vrEnabled) != 0; }

windowgeometry::View currentView() {
    windowgeometry::View view;
    // A missing handle leaves that part of the view at the zeroes from View's initialisers.
    if (refs.modelviewMatrix) XPLMGetDatavf(refs.modelviewMatrix, view.modelview, 0, 16);
    if (refs.projectionMatrix) XPLMGetDatavf(refs.projectionMatrix, view.projection, 0, 16);
    if (refs.viewport) XPLMGetDatavi(refs.viewport, view.viewport, 0, 4);
    return view;
}

float frameRatePeriod() { return refs.frameRatePeriod ? XPLMGetDataf(refs.frameRatePeriod) : 0.0f; }

}  // namespace imgwindow
