// The runway and airport of the landing, detected at the first touchdown.
#include "analysis/Tape.h"
#include "navdata/EarthNav.h"

bool Tape::findRunway() {
    AllDref atTouchdown = samples.at(report.analysis.touchdowns.at(0).timestamp.index);
    EarthNav* nav = EarthNav::Instance();
    const std::optional<OnRunway> found = nav->getRunway(atTouchdown, nav->getNearbyApts());
    if (!found) return false;
    report.analysis.rwy = found->runway;
    report.analysis.apt = found->airport;
    return true;
}
