// velbrook.native: every function of the land namespace, vectorised over NumPy arrays.
//
// Each argument is converted to an array of doubles; the arrays broadcast against each other
// as NumPy's ufuncs do, and the function is called once per element of the broadcast shape,
// in C order, without the GIL. Arguments that are all scalars (or 0-d arrays) give a Python
// float; a pair-valued function gives a tuple (lower, upper) of arrays or of floats. Every
// element is the value of a plain call with the same doubles, so a vector call and a loop of
// scalar calls agree bit for bit. The loop runs in the calling thread: the library's
// evaluation counter is a plain process-wide integer and must not be shared across threads.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "land.h"

namespace py = pybind11;

namespace {

// C-contiguous, aligned native doubles: NumPy copies any other input (a strided or reversed
// view, another byte order, a field of a record array), so strides are whole elements.
using double_array = py::array_t<double, py::array::forcecast | py::array::c_style>;

// The arguments of one call, converted, with the broadcast shape and each argument's strides
// (in elements) over that shape; a stride of 0 repeats the argument along a dimension.
template <std::size_t N>
struct broadcast {
  std::array<double_array, N> arrays;
  std::vector<py::ssize_t> shape;
  std::array<std::vector<py::ssize_t>, N> strides;
  bool scalar = true;
  py::ssize_t size = 1;
};

template <std::size_t N>
broadcast<N> make_broadcast(const std::array<py::handle, N>& args,
                            const std::array<const char*, N>& names) {
  broadcast<N> b;
  std::size_t ndim = 0;
  for (std::size_t k = 0; k < N; ++k) {
    // Only real numbers: booleans, integers and floats. Strings, None, objects and complex
    // numbers, which NumPy would turn into doubles or NaN, are refused.
    const py::array raw = py::array::ensure(args[k]);
    const char kind = raw ? raw.dtype().kind() : 'O';
    if (kind != 'b' && kind != 'i' && kind != 'u' && kind != 'f') {
      throw py::type_error(std::string("argument '") + names[k] +
                           "' must be a real number or an array of real numbers");
    }
    b.arrays[k] = double_array::ensure(raw);
    const std::size_t d = static_cast<std::size_t>(b.arrays[k].ndim());
    if (d > 0) b.scalar = false;
    if (d > ndim) ndim = d;
  }
  b.shape.assign(ndim, 1);
  for (std::size_t k = 0; k < N; ++k) {
    const double_array& a = b.arrays[k];
    const std::size_t offset = ndim - static_cast<std::size_t>(a.ndim());
    for (std::size_t i = 0; i < static_cast<std::size_t>(a.ndim()); ++i) {
      const py::ssize_t extent = a.shape(i);
      py::ssize_t& out = b.shape[offset + i];
      if (extent == out || extent == 1) continue;
      if (out != 1) {
        std::string message = "the arguments cannot be broadcast to one shape: '";
        message += names[k];
        message += "' does not fit the others";
        throw py::value_error(message);
      }
      out = extent;
    }
  }
  for (py::ssize_t extent : b.shape) b.size *= extent;
  for (std::size_t k = 0; k < N; ++k) {
    const double_array& a = b.arrays[k];
    const std::size_t offset = ndim - static_cast<std::size_t>(a.ndim());
    b.strides[k].assign(ndim, 0);
    for (std::size_t i = 0; i < static_cast<std::size_t>(a.ndim()); ++i) {
      if (a.shape(i) != 1) {
        b.strides[k][offset + i] = a.strides(i) / static_cast<py::ssize_t>(sizeof(double));
      }
    }
  }
  return b;
}

// Calls body(element index, arguments) for every element of the broadcast shape in C order,
// walking a multi-index so that each argument's position follows its own strides.
template <std::size_t N, class Body>
void for_each_element(const broadcast<N>& b, Body&& body) {
  if (b.size == 0) return;
  std::array<const double*, N> base;
  for (std::size_t k = 0; k < N; ++k) base[k] = b.arrays[k].data();
  const std::size_t ndim = b.shape.size();
  std::vector<py::ssize_t> index(ndim, 0);
  std::array<py::ssize_t, N> position{};
  std::array<double, N> values;
  for (py::ssize_t e = 0; e < b.size; ++e) {
    for (std::size_t k = 0; k < N; ++k) values[k] = base[k][position[k]];
    body(e, values);
    // Advance the last dimension first, carrying into the earlier ones.
    for (std::size_t i = ndim; i-- > 0;) {
      ++index[i];
      for (std::size_t k = 0; k < N; ++k) position[k] += b.strides[k][i];
      if (index[i] < b.shape[i]) break;
      for (std::size_t k = 0; k < N; ++k) position[k] -= b.strides[k][i] * b.shape[i];
      index[i] = 0;
    }
  }
}

template <std::size_t N, class F>
double apply(F f, const std::array<double, N>& v) {
  if constexpr (N == 2) {
    return f(v[0], v[1]);
  } else if constexpr (N == 3) {
    return f(v[0], v[1], v[2]);
  } else {
    return f(v[0], v[1], v[2], v[3]);
  }
}

template <std::size_t N, class F>
land::interval apply_pair(F f, const std::array<double, N>& v) {
  if constexpr (N == 3) {
    return f(v[0], v[1], v[2]);
  } else {
    return f(v[0], v[1], v[2], v[3]);
  }
}

// Python floats and ints are read directly, without making arrays of them: a loop of scalar
// calls then costs little more than the calls themselves. Anything else goes through NumPy.
template <std::size_t N>
bool plain_numbers(const std::array<py::handle, N>& args, std::array<double, N>* values) {
  for (std::size_t k = 0; k < N; ++k) {
    PyObject* o = args[k].ptr();
    if (PyFloat_CheckExact(o)) {
      (*values)[k] = PyFloat_AS_DOUBLE(o);
    } else if (PyLong_CheckExact(o)) {
      const double v = PyLong_AsDouble(o);
      if (v == -1.0 && PyErr_Occurred()) {  // too large for a double: let NumPy refuse it
        PyErr_Clear();
        return false;
      }
      (*values)[k] = v;
    } else {
      return false;
    }
  }
  return true;
}

template <std::size_t N>
bool scalar_arguments(const std::array<py::handle, N>& args,
                      const std::array<const char*, N>& names, std::array<double, N>* values) {
  if (plain_numbers(args, values)) return true;
  const broadcast<N> b = make_broadcast(args, names);
  if (!b.scalar) return false;
  for (std::size_t k = 0; k < N; ++k) (*values)[k] = *b.arrays[k].data();
  return true;
}

template <std::size_t N, class F>
py::object vectorised(F f, const std::array<py::handle, N>& args,
                      const std::array<const char*, N>& names) {
  std::array<double, N> v;
  if (scalar_arguments(args, names, &v)) {
    double result;
    {
      py::gil_scoped_release release;
      result = apply<N>(f, v);
    }
    return py::float_(result);
  }
  const broadcast<N> b = make_broadcast(args, names);
  py::array_t<double> out(b.shape);
  double* data = out.mutable_data();
  {
    py::gil_scoped_release release;
    for_each_element(b, [&](py::ssize_t e, const std::array<double, N>& v) {
      data[e] = apply<N>(f, v);
    });
  }
  return std::move(out);
}

template <std::size_t N, class F>
py::tuple vectorised_pair(F f, const std::array<py::handle, N>& args,
                          const std::array<const char*, N>& names) {
  std::array<double, N> v;
  if (scalar_arguments(args, names, &v)) {
    land::interval result;
    {
      py::gil_scoped_release release;
      result = apply_pair<N>(f, v);
    }
    return py::make_tuple(py::float_(result.lower), py::float_(result.upper));
  }
  const broadcast<N> b = make_broadcast(args, names);
  py::array_t<double> lower(b.shape), upper(b.shape);
  double* lo = lower.mutable_data();
  double* hi = upper.mutable_data();
  {
    py::gil_scoped_release release;
    for_each_element(b, [&](py::ssize_t e, const std::array<double, N>& v) {
      const land::interval r = apply_pair<N>(f, v);
      lo[e] = r.lower;
      hi[e] = r.upper;
    });
  }
  return py::make_tuple(std::move(lower), std::move(upper));
}

// Binding helpers: the Python names of the arguments are the C++ parameter names.
template <class F>
void def2(py::module_& m, const char* name, F f, const char* a, const char* b, const char* doc) {
  m.def(
      name,
      [f, a, b](py::object x, py::object y) {
        return vectorised<2>(f, {x, y}, {a, b});
      },
      py::arg(a), py::arg(b), doc);
}

template <class F>
void def3(py::module_& m, const char* name, F f, const char* a, const char* b, const char* c,
          const char* doc) {
  m.def(
      name,
      [f, a, b, c](py::object x, py::object y, py::object z) {
        return vectorised<3>(f, {x, y, z}, {a, b, c});
      },
      py::arg(a), py::arg(b), py::arg(c), doc);
}

template <class F>
void def4(py::module_& m, const char* name, F f, const char* a, const char* b, const char* c,
          const char* d, const char* doc) {
  m.def(
      name,
      [f, a, b, c, d](py::object x, py::object y, py::object z, py::object w) {
        return vectorised<4>(f, {x, y, z, w}, {a, b, c, d});
      },
      py::arg(a), py::arg(b), py::arg(c), py::arg(d), doc);
}

template <class F>
void def3_pair(py::module_& m, const char* name, F f, const char* a, const char* b,
               const char* c, const char* doc) {
  m.def(
      name,
      [f, a, b, c](py::object x, py::object y, py::object z) {
        return vectorised_pair<3>(f, {x, y, z}, {a, b, c});
      },
      py::arg(a), py::arg(b), py::arg(c), doc);
}

template <class F>
void def4_pair(py::module_& m, const char* name, F f, const char* a, const char* b,
               const char* c, const char* d, const char* doc) {
  m.def(
      name,
      [f, a, b, c, d](py::object x, py::object y, py::object z, py::object w) {
        return vectorised_pair<4>(f, {x, y, z, w}, {a, b, c, d});
      },
      py::arg(a), py::arg(b), py::arg(c), py::arg(d), doc);
}

}  // namespace

PYBIND11_MODULE(native, m) {
  m.doc() =
      "The native core of Velbrook: Student's t, Land's tilted t distribution, Land's H and\n"
      "the limits for a lognormal mean, each under its C++ name. Arguments broadcast as NumPy\n"
      "arrays; scalars give floats; a pair is a tuple (lower, upper). Outside its domain a\n"
      "function answers NaN.";

  def2(m, "students_t_cdf", land::students_t_cdf, "nu", "t",
       "P(T <= t) for Student's t with real degrees of freedom nu (nothing is checked).");
  def2(m, "students_t_quantile", land::students_t_quantile, "nu", "p",
       "The p-quantile of Student's t; NaN unless 0 < p < 1.");

  def3(m, "t_land", land::t_land, "nu", "b", "p",
       "The p-quantile of Land's tilted t with nu >= 2 degrees of freedom and tilt b.");
  def3_pair(m, "t_equal_tailed", land::t_equal_tailed, "nu", "b", "alpha",
            "The alpha/2 and 1 - alpha/2 quantiles of the tilted t, as (lower, upper).");
  def3_pair(m, "t_land_two_sided", land::t_land_two_sided, "nu", "b", "alpha",
            "The unbiased two-sided acceptance region of the tilted t at level alpha.");
  def3(m, "t_land_cdf", land::t_land_cdf, "nu", "b", "t",
       "P(T <= t) under the tilted t; NaN unless 2 <= nu < inf, b finite, t not NaN.");
  def3(m, "t_land_ccdf", land::t_land_ccdf, "nu", "b", "t",
       "P(T > t) under the tilted t, accumulated from the upper end.");

  def3(m, "H", land::H, "n", "s", "p",
       "Land's H: ybar + s^2/2 + s H / sqrt(n - 1) is the lower limit at level p for the log mean.");
  def3_pair(m, "H_two_sided_equal_tailed", land::H_two_sided_equal_tailed, "n", "s", "conf",
            "The H pair of the equal-tailed two-sided interval at confidence conf.");
  def3_pair(m, "H_two_sided_umpu", land::H_two_sided_umpu, "n", "s", "conf",
            "The H pair of the two-sided UMPU interval at confidence conf.");
  def2(m, "H_nu2_exact", land::H_nu2_exact, "s", "p", "H(3, s, p) in closed form.");

  def4(m, "land_limit", land::land_limit, "n", "ybar", "s", "p",
       "The log-scale limit: the lower limit at level p for mu + sigma^2/2.");
  def4(m, "lognormal_lcl", land::lognormal_lcl, "n", "ybar", "s", "conf",
       "The lower one-sided limit for the lognormal mean at confidence conf.");
  def4(m, "lognormal_ucl", land::lognormal_ucl, "n", "ybar", "s", "conf",
       "The upper one-sided limit for the lognormal mean at confidence conf.");
  def4_pair(m, "lognormal_interval_equal_tailed", land::lognormal_interval_equal_tailed, "n",
            "ybar", "s", "conf", "The equal-tailed two-sided interval for the lognormal mean.");
  def4_pair(m, "lognormal_interval_umpu", land::lognormal_interval_umpu, "n", "ybar", "s", "conf",
            "The two-sided UMPU interval for the lognormal mean.");

  def4(m, "lognormal_pvalue_less", land::lognormal_pvalue_less, "n", "ybar", "s", "mu",
       "p-value of Land's exact test, alternative mean < mu: the upper limit at confidence\n"
       "1 - p equals mu.");
  def4(m, "lognormal_pvalue_greater", land::lognormal_pvalue_greater, "n", "ybar", "s", "mu",
       "p-value of Land's exact test, alternative mean > mu: the lower limit at confidence\n"
       "1 - p equals mu.");
  def4(m, "lognormal_pvalue_two_sided", land::lognormal_pvalue_two_sided, "n", "ybar", "s", "mu",
       "Twice the smaller one-sided p-value, at most 1.");
  def4(m, "lognormal_pvalue_umpu", land::lognormal_pvalue_umpu, "n", "ybar", "s", "mu",
       "p-value of the UMPU two-sided test: mu is an end of lognormal_interval_umpu at\n"
       "confidence 1 - p.");

  m.def("eval_count", &land::eval_count,
        "Integrand evaluations made by the quadrature since loading or the last reset.");
  m.def("reset_eval_count", &land::reset_eval_count, "Sets the evaluation count to 0.");
}
