// The plug-in's process-wide components as a new process has them, for the
// tests and fuzz targets that run the components one test after another in
// one process.
#pragma once

namespace gwtest {

// Puts the components' state back as a new process has it: the general
// settings (with what their last load learned about their file), both online
// sources, the aircraft profile, the request queue's requests and results,
// and the recorder's recordings and reports, once its analyses have ended;
// the bounded log lines begin new spans, their counts said.
// Call it on the simulator thread with the request queue stopped and the
// profile's lock free. Windows keep their state: their fixtures destroy them.
void resetComponents();

}  // namespace gwtest
