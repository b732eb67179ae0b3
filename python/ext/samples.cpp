// The core's functions of a whole sample with non-detects, bound by hand: they take arrays,
// not elements, so they are no ufuncs.
//
//   censored_mle(x, censored)                 the censored maximum likelihood fit
//   censored_ros(x, censored)                 robust regression on order statistics
//   censored_limits(statistic, x, censored, parameter=nan, conf=0.95, side="upper",
//                   method=default_censored_method, replicates=default_replicates, seed=1)
//
// x is read as float64 and censored as booleans (anything numpy.asarray reads), of one
// length. Each returns a dict whose keys are the fields of the core's struct (land.h), the
// statuses as their codes in status_names and the method by its name in censored_methods.
// The computation runs without the GIL, so threads can fit samples side by side.
#include "samples.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "land.h"

namespace {

// The statistics of a sample with non-detects, by name, in the order the binding takes them.
constexpr const char* statistic_names[] = {"mean", "percentile", "exceedance"};

// A sample as the core takes it: the values and a bool for each.
struct sample {
  // Both members are filled by read_sample() and own copies of the caller's data, so the core can
  // read them without touching any Python object.
  std::vector<double> x;
  // A plain array rather than std::vector<bool>, which packs its flags into bits and has no bool
  // pointer to hand to the core.
  std::unique_ptr<bool[]> censored;
  // The length comes from x alone. It holds for censored too only once read_sample() has returned
  // true, because the bare array carries no length of its own.
  std::size_t size() const { return x.size(); }
};

// numpy.ascontiguousarray(value, dtype) as a one-dimensional array, read into `out` by `read`.
template <class Read>
bool read_array(PyObject* value, const char* dtype, const char* name, Read read) {
  // After the first call this import is only a lookup of the loaded module. Each failure below
  // returns false with the Python exception already set, so callers just pass the failure on.
  PyObject* numpy = PyImport_ImportModule("numpy");
  if (!numpy) return false;
  // Lists, other dtypes and strided arrays all come out as one packed block of the wanted dtype,
  // which is what lets `read` walk it with a plain pointer. NumPy gives the result at least one
  // dimension, so a scalar such as 2.5 passes as a sample of length 1.
  PyObject* array = PyObject_CallMethod(numpy, "ascontiguousarray", "Os", value, dtype);
  Py_DECREF(numpy);
  if (!array) return false;
  Py_buffer view;
  // The contiguous request also fills view.shape, which is read below. When it fails there is no
  // view to release, only the array reference to drop.
  if (PyObject_GetBuffer(array, &view, PyBUF_C_CONTIGUOUS | PyBUF_FORMAT) < 0) {
    Py_DECREF(array);
    return false;
  }
  bool ok = true;
  // A nested list such as [[1, 2], [3, 4]] arrives with ndim 2 and is refused here, since shape[0]
  // would count its rows and not its elements.
  if (view.ndim != 1) {
    PyErr_Format(PyExc_ValueError, "'%s' must be one-dimensional", name);
    ok = false;
  } else {
    // `read` must copy what it needs: the buffer belongs to the array, which may be freed as soon
    // as the view and the reference are dropped below.
    read(view.buf, static_cast<std::size_t>(view.shape[0]));
  }
  PyBuffer_Release(&view);
  Py_DECREF(array);
  return ok;
}

// Reads x first and censored only if that worked, so the exception that is set belongs to the
// first argument that failed. After a false return `out` may be partly filled and must not be
// used.
bool read_sample(PyObject* x, PyObject* censored, sample& out) {
  std::size_t flags = 0;
  const bool ok =
      read_array(x, "float64", "x",
                 [&](const void* data, std::size_t n) {
                   const double* v = static_cast<const double*>(data);
                   out.x.assign(v, v + n);
                 }) &&
      read_array(censored, "bool", "censored", [&](const void* data, std::size_t n) {
        // NumPy's bool is one byte, 0 or 1.
        const unsigned char* v = static_cast<const unsigned char*>(data);
        // An empty sample still gets one element of storage, so the pointer is never null. That
        // spare element is left unset and is not counted in `flags`.
        out.censored.reset(new bool[n > 0 ? n : 1]);
        for (std::size_t i = 0; i < n; ++i) out.censored[i] = v[i] != 0;
        flags = n;
      });
  if (!ok) return false;
  // The core gets one size for both arrays, so a shorter censored would be read past its end. For
  // example, 10 values with 9 flags stop here with a ValueError that gives both lengths.
  if (flags != out.size()) {
    PyErr_Format(PyExc_ValueError, "'x' and 'censored' must have one length, not %zu and %zu",
                 out.size(), flags);
    return false;
  }
  return true;
}

// The code of `name` among `names`, or -1 with a ValueError naming the argument.
template <std::size_t N>
int code_of(const char* name, const char* const (&names)[N], const char* argument) {
  // The index found is the code itself, and censored_limits() casts it straight to the core's
  // enums. The order of a name table must therefore match the values of its enum. The comparison
  // is exact, so 'Mean' does not match 'mean'.
  for (std::size_t i = 0; i < N; ++i) {
    if (std::string(names[i]) == name) return static_cast<int>(i);
  }
  std::string listed;
  for (std::size_t i = 0; i < N; ++i) {
    // The separator depends on the position: none before the first name, " or " before the last, a
    // comma otherwise. The three statistics give 'mean', 'percentile' or 'exceedance'.
    listed += std::string(i == 0 ? "" : i + 1 < N ? ", " : " or ") + "'" + names[i] + "'";
  }
  PyErr_Format(PyExc_ValueError, "'%s' must be one of %s", argument, listed.c_str());
  return -1;
}

// A dict built from alternating keys and new references; NULL if any value is NULL.
PyObject* dict_of(std::initializer_list<std::pair<const char*, PyObject*>> items) {
  PyObject* dict = PyDict_New();
  bool ok = dict != nullptr;
  // The loop runs to the end even after a failure, because the function owns every value passed in
  // and has to release each of them. PyDict_SetItemString takes its own reference, so the release
  // is due on success as well.
  for (const auto& item : items) {
    if (ok && (!item.second || PyDict_SetItemString(dict, item.first, item.second) < 0)) {
      ok = false;
    }
    Py_XDECREF(item.second);
  }
  if (!ok) {
    Py_XDECREF(dict);
    return nullptr;
  }
  return dict;
}

PyObject* code(land::status s) { return PyLong_FromLong(static_cast<long>(s)); }

PyObject* float_array(const std::vector<double>& values) {
  // The values go through a list, which numpy.array then copies, so the result does not depend on
  // the lifetime of `values`.
  PyObject* list = PyList_New(static_cast<Py_ssize_t>(values.size()));
  if (!list) return nullptr;
  for (std::size_t i = 0; i < values.size(); ++i) {
    PyObject* item = PyFloat_FromDouble(values[i]);
    if (!item) {
      // The slots not yet filled are NULL, which the list's deallocation accepts, so a half-built
      // list can be dropped like this.
      Py_DECREF(list);
      return nullptr;
    }
    // The macro takes over the reference to item, so it is not released here.
    PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), item);
  }
  PyObject* numpy = PyImport_ImportModule("numpy");
  PyObject* array = numpy ? PyObject_CallMethod(numpy, "array", "Os", list, "float64") : nullptr;
  Py_XDECREF(numpy);
  Py_DECREF(list);
  return array;
}

// Shared by censored_mle() and the "fit" entry of censored_limits(). A NULL from here makes the
// enclosing dict_of() fail too.
PyObject* fit_dict(const land::censored_fit& f) {
  return dict_of({{"meanlog", PyFloat_FromDouble(f.meanlog)},
                  {"sdlog", PyFloat_FromDouble(f.sdlog)},
                  {"loglik", PyFloat_FromDouble(f.loglik)},
                  {"iterations", PyLong_FromLong(f.iterations)},
                  {"cause", code(f.cause)}});
}

PyObject* censored_mle(PyObject*, PyObject* args, PyObject* kwargs) {
  static const char* keywords[] = {"x", "censored", nullptr};
  // Borrowed references: the argument tuple or keywords keep them alive, and nothing here releases
  // them.
  PyObject *x, *censored;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OO:censored_mle",
                                   const_cast<char**>(keywords), &x, &censored)) {
    return nullptr;
  }
  sample s;
  if (!read_sample(x, censored, s)) return nullptr;
  // Declared outside the block because Py_BEGIN_ALLOW_THREADS opens a scope of its own that ends
  // at Py_END_ALLOW_THREADS.
  land::censored_fit f;
  // Until the matching macro no Python API may be called and no return may leave the block, or the
  // thread would go on without the GIL. The sample is a private copy, so other threads changing
  // the caller's arrays cannot disturb the fit.
  Py_BEGIN_ALLOW_THREADS
  f = land::censored_mle(s.x.data(), s.censored.get(), s.size());
  Py_END_ALLOW_THREADS
  return fit_dict(f);
}

PyObject* censored_ros(PyObject*, PyObject* args, PyObject* kwargs) {
  static const char* keywords[] = {"x", "censored", nullptr};
  PyObject *x, *censored;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OO:censored_ros",
                                   const_cast<char**>(keywords), &x, &censored)) {
    return nullptr;
  }
  sample s;
  if (!read_sample(x, censored, s)) return nullptr;
  // The vectors in this struct are turned into NumPy arrays only after the GIL is held again,
  // since float_array() creates Python objects.
  land::ros_fit r;
  Py_BEGIN_ALLOW_THREADS
  r = land::censored_ros(s.x.data(), s.censored.get(), s.size());
  Py_END_ALLOW_THREADS
  return dict_of({{"position", float_array(r.position)},
                  {"completed", float_array(r.completed)},
                  {"intercept", PyFloat_FromDouble(r.intercept)},
                  {"slope", PyFloat_FromDouble(r.slope)},
                  {"meanlog", PyFloat_FromDouble(r.meanlog)},
                  {"sdlog", PyFloat_FromDouble(r.sdlog)},
                  {"cause", code(r.cause)}});
}

PyObject* censored_limits(PyObject*, PyObject* args, PyObject* kwargs) {
  static const char* keywords[] = {"statistic", "x",          "censored", "parameter", "conf",
                                   "side",      "method",     "replicates", "seed",    nullptr};
  const char* statistic;
  PyObject *x, *censored;
  double parameter = NAN;
  land::censored_options o;
  // side and method start as the names of the options' own defaults. An omitted argument leaves
  // its pointer alone, and the name then goes through code_of() like one the caller gave.
  const char* side = land::limit_side_names[static_cast<int>(o.side)];
  const char* method = land::censored_method_names[static_cast<int>(o.method)];
  unsigned long long seed = o.seed;
  // The letters must match the C types behind the pointers: d for parameter and conf, s for the
  // two names, i for replicates, K for seed. K does no overflow check and keeps the low 64 bits.
  // Everything after the bar is optional.
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "sOO|ddssiK:censored_limits",
                                   const_cast<char**>(keywords), &statistic, &x, &censored,
                                   &parameter, &o.conf, &side, &method, &o.replicates, &seed)) {
    return nullptr;
  }
  // A failed lookup passes -1 down the chain and skips the later lookups, so the one test of
  // method_code covers all three and the first error stays set. With side='both', which may be 0,
  // but side_code and method_code are both -1.
  const int which = code_of(statistic, statistic_names, "statistic");
  const int side_code = which < 0 ? -1 : code_of(side, land::limit_side_names, "side");
  const int method_code =
      side_code < 0 ? -1 : code_of(method, land::censored_method_names, "method");
  if (method_code < 0) return nullptr;
  o.side = static_cast<land::limit_side>(side_code);
  o.method = static_cast<land::censored_method>(method_code);
  o.seed = static_cast<std::uint64_t>(seed);
  sample s;
  if (!read_sample(x, censored, s)) return nullptr;
  land::censored_limits r;
  Py_BEGIN_ALLOW_THREADS
  switch (which) {
    // The cases follow the order of statistic_names. The mean takes no parameter, so one given
    // with it has no effect; the other two hand it to the core as it is, NaN when omitted.
    case 0:
      r = land::censored_mean_limits(s.x.data(), s.censored.get(), s.size(), o);
      break;
    case 1:
      r = land::censored_percentile_limits(s.x.data(), s.censored.get(), s.size(), parameter, o);
      break;
    // Only code 2, the exceedance, gets here, because a negative code has already returned.
    default:
      r = land::censored_exceedance_limits(s.x.data(), s.censored.get(), s.size(), parameter, o);
  }
  Py_END_ALLOW_THREADS
  return dict_of({{"estimate", PyFloat_FromDouble(r.estimate)},
                  {"lower", PyFloat_FromDouble(r.lower)},
                  {"upper", PyFloat_FromDouble(r.upper)},
                  {"lower_cause", code(r.lower_cause)},
                  {"upper_cause", code(r.upper_cause)},
                  {"lower_mc_error", PyFloat_FromDouble(r.lower_mc_error)},
                  {"upper_mc_error", PyFloat_FromDouble(r.upper_mc_error)},
                  {"fit", fit_dict(r.fit)},
                  {"method", PyUnicode_FromString(
                                 land::censored_method_names[static_cast<int>(r.method)])},
                  {"nondetects", PyLong_FromSize_t(r.nondetects)},
                  {"warning", code(r.warning)}});
}

// The functions take three arguments while the table's type has two. The cast through void (*)()
// keeps compilers from warning about the mismatch, and METH_KEYWORDS makes the interpreter call
// them with all three. The table must outlive the module's functions, which keep pointers to its
// entries.
PyMethodDef methods[] = {
    {"censored_mle", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&censored_mle)),
     METH_VARARGS | METH_KEYWORDS,
     "censored_mle(x, censored)\n\n"
     "The maximum likelihood fit of a normal distribution to the logs of x, each value with\n"
     "censored True left-censored at the log of its detection limit x[i]: a dict of meanlog\n"
     "(mu), sdlog (sigma), loglik (the log likelihood of the logs, as survival::survreg\n"
     "reports it), iterations (Newton steps, 0 for the closed form without non-detects) and\n"
     "cause (the code of its status in status_names; the three numbers are NaN unless it is\n"
     "0). The core's land::censored_mle, run without the GIL.\n\n"
     ">>> from velbrook import native\n"
     ">>> fit = native.censored_mle([1, 1, 0.7, 1.5, 3, 2, 4, 5, 8, 10],\n"
     "...                           [1, 1, 0, 0, 1, 0, 0, 0, 0, 1])\n"
     ">>> round(fit['meanlog'], 6), round(fit['sdlog'], 6)\n"
     "(0.498867, 1.00106)\n"},
    {"censored_ros", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&censored_ros)),
     METH_VARARGS | METH_KEYWORDS,
     "censored_ros(x, censored)\n\n"
     "Robust regression on order statistics (Helsel and Cohn 1988): a dict of position (the\n"
     "plotting positions, in the order of x), completed (x with each non-detect imputed from\n"
     "the line), intercept and slope of the line of the detected logs on the normal quantiles\n"
     "of their positions, meanlog and sdlog (divisor n - 1) of the completed logs, and cause.\n"
     "The core's land::censored_ros.\n"},
    {"censored_limits",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&censored_limits)),
     METH_VARARGS | METH_KEYWORDS,
     "censored_limits(statistic, x, censored, parameter=nan, conf=0.95, side='upper',\n"
     "                method='mle_bootstrap', replicates=5000, seed=1)\n\n"
     "The estimate and confidence limits of a statistic of a sample with non-detects:\n"
     "statistic 'mean', 'percentile' (parameter its level p) or 'exceedance' (parameter the\n"
     "limit); side 'upper', 'lower' or 'two_sided' (equal tails); method 'ros_land' or\n"
     "'mle_bootstrap' (replicates B and seed, the stream of MRG32k3a). A dict of estimate,\n"
     "lower, upper, lower_cause, upper_cause, lower_mc_error, upper_mc_error, fit (as\n"
     "censored_mle gives it), method (the one that gave the limits: 'exact' without\n"
     "non-detects), nondetects and warning (the code of censored_approximate or\n"
     "mostly_censored, 0 without non-detects). The core's land::censored_mean_limits,\n"
     "censored_percentile_limits and censored_exceedance_limits, run without the GIL.\n"},
    {nullptr, nullptr, 0, nullptr}};

// Takes over the reference to value in every case: PyModule_AddObject steals it only on success,
// so a failure releases it here. A NULL value counts as a failure, which lets callers pass the
// result of a constructor call unchecked.
int add_object(PyObject* module, const char* name, PyObject* value) {
  if (!value || PyModule_AddObject(module, name, value) < 0) {
    Py_XDECREF(value);
    return -1;
  }
  return 0;
}

template <std::size_t N>
PyObject* names_tuple(const char* const (&names)[N]) {
  // N is deduced from the table, so a name added there reaches Python without a change here.
  PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(N));
  if (!tuple) return nullptr;
  for (std::size_t i = 0; i < N; ++i) {
    PyObject* item = PyUnicode_FromString(names[i]);
    if (!item) {
      Py_DECREF(tuple);
      return nullptr;
    }
    PyTuple_SET_ITEM(tuple, static_cast<Py_ssize_t>(i), item);
  }
  return tuple;
}

}  // namespace

int add_sample_functions(PyObject* module) {
  // A new reference, given to each function as its __module__. The functions hold their own
  // references, so it is released after the loop and on the early return.
  PyObject* name = PyModule_GetNameObject(module);
  if (!name) return -1;
  // Stops at the entry with a null name, so the table has to keep that as its last row.
  for (PyMethodDef* def = methods; def->ml_name; ++def) {
    PyObject* function = PyCFunction_NewEx(def, nullptr, name);
    if (add_object(module, def->ml_name, function) < 0) {
      Py_DECREF(name);
      return -1;
    }
  }
  Py_DECREF(name);
  // Default-constructed like the options in censored_limits(), so the default_seed published here
  // is the one used when seed is omitted.
  const land::censored_options defaults;
  // The chain stops at the first failure with its exception set and creates none of the later
  // objects. What was added before stays in the module, and the caller learns of the failure by
  // the -1.
  const bool ok =
      add_object(module, "censored_methods", names_tuple(land::censored_method_names)) == 0 &&
      add_object(module, "censored_method_descriptions",
                 names_tuple(land::censored_method_descriptions)) == 0 &&
      add_object(module, "limit_sides", names_tuple(land::limit_side_names)) == 0 &&
      add_object(module, "default_censored_method",
                 PyUnicode_FromString(land::censored_method_names[static_cast<int>(
                     land::default_censored_method)])) == 0 &&
      add_object(module, "default_replicates", PyLong_FromLong(land::default_replicates)) == 0 &&
      add_object(module, "min_replicates", PyLong_FromLong(land::min_replicates)) == 0 &&
      add_object(module, "max_replicates", PyLong_FromLong(land::max_replicates)) == 0 &&
      add_object(module, "default_seed",
                 PyLong_FromUnsignedLongLong(static_cast<unsigned long long>(defaults.seed))) ==
          0 &&
      add_object(module, "min_detected",
                 PyLong_FromSize_t(land::min_detected)) == 0;
  return ok ? 0 : -1;
}
