#include "navdata/EarthNav.h"

EarthNav* EarthNav::Instance() {
    static EarthNav instance;
    return &instance;
}

void EarthNav::start() {}

void EarthNav::stop() {}
