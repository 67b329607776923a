// The setup check of a lab: NI-DAQmx's devices, the wiring of port 1 to port 0 and a short
// pulse train through the module, ending with one verdict and what to do about each problem.
#ifndef VELTHOST_SETUP_CHECK_H
#define VELTHOST_SETUP_CHECK_H

#include "input.h"

#include <string>

// Runs the check with the module at this path and answers the exit code: 0 when everything
// works, 1 when the check found a problem, 2 when the module cannot be used, 128+N after
// signal N.
int CheckSetup(const Options& options, const std::string& modulePath);

#endif // VELTHOST_SETUP_CHECK_H
