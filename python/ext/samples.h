// The functions of the core that take a whole sample (the block on non-detects that closes
// land.h), bound by hand beside the ufuncs of velbrook.native.
#ifndef VELBROOK_PYTHON_SAMPLES_H
#define VELBROOK_PYTHON_SAMPLES_H

#define PY_SSIZE_T_CLEAN
#include <Python.h>

// Adds censored_mle, censored_ros, censored_limits and their constants to the module; -1
// with an exception set on failure.
int add_sample_functions(PyObject* module);

#endif
