// velbrook.native: every public function of the C++ core as a NumPy ufunc, and the
// functions of a whole sample with non-detects (samples.cpp) as plain functions.
//
// The functions come from land_functions.def, expanded here: a function of doubles becomes
// a ufunc with one loop (one double output for a double, two for a pair of doubles such as
// land::interval; a checked value adds an int output with the code of its land::status
// after the doubles, and EN 689's result its U_R and U_T, then the codes of its decision and
// of its status), so NumPy broadcasts, casts, takes out= and where=, and hands dask
// arrays, xarray objects and pandas Series to their own __array_ufunc__. The evaluation
// counter's functions, which take nothing, are plain functions; the table of statuses and
// the constants of land.h are module attributes.
//
// Every element is one plain call with the same doubles, so a vector call and a loop of
// scalar calls agree bit for bit. The loops run without the GIL (they release it themselves
// when NumPy keeps it, as it does for small arrays) and, in the main thread, take it back
// for a moment every 50 ms of work to let Python run its signal handlers: Ctrl-C then stops
// the call within that time plus one value's time, with KeyboardInterrupt. An interrupted
// call writes no further element; every element written is a finished value.
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>

#include <cfenv>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
#include <string>
#include <type_traits>
#include <utility>

#include "land.h"
#include "samples.h"

namespace {

// ---------------------------------------------------------------------------------------
// Interrupts

// How often a long loop lets Python look for a signal, in seconds of work.
constexpr double signal_interval = 0.05;

// A clock read after every element: the coarse monotonic clock costs a few nanoseconds and
// ticks every few milliseconds, well within the interval above.
double seconds_now() {
  timespec ts;
#ifdef CLOCK_MONOTONIC_COARSE
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
#else
  clock_gettime(CLOCK_MONOTONIC, &ts);
#endif
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// Python runs signal handlers only in its main thread, so only there is it worth taking the
// GIL to ask; other threads (dask's workers, say) never wait for it.
unsigned long main_thread_id = 0;

// Set when a signal handler raised in this thread's loop. NumPy may call the loop again for
// the remaining chunks of the same ufunc call before it notices the exception; those calls
// return at once. The flag is cleared by the first loop that finds no exception pending,
// the start of a later call.
thread_local bool interrupted = false;

// The GIL released for the lifetime of the object, unless this thread does not hold it
// (NumPy released it already).
class without_gil {
 public:
  without_gil() : saved_(PyGILState_Check() ? PyEval_SaveThread() : nullptr) {}
  ~without_gil() {
    if (saved_) PyEval_RestoreThread(saved_);
  }
  without_gil(const without_gil&) = delete;
  without_gil& operator=(const without_gil&) = delete;

 private:
  PyThreadState* saved_;
};

// Runs Python's pending signal handlers; true when one raised (the exception is left set).
bool signal_raised() {
  PyGILState_STATE state = PyGILState_Ensure();
  const bool raised = PyErr_CheckSignals() != 0;
  PyGILState_Release(state);
  return raised;
}

// Whether an exception raised by an earlier chunk of this call is still pending.
bool still_interrupted() {
  PyGILState_STATE state = PyGILState_Ensure();
  const bool pending = PyErr_Occurred() != nullptr;
  PyGILState_Release(state);
  return pending;
}

// When this thread next asks Python for signals. NumPy may call a loop many times in one
// ufunc call, once per buffer or per row, each call far shorter than the interval: the
// countdown runs on across them, and starts anew only after a pause in the work longer
// than the interval (a later call).
thread_local double next_signal_check = 0;

class signal_poll {
 public:
  signal_poll() : active_(PyThread_get_thread_ident() == main_thread_id) {
    if (!active_) return;
    const double now = seconds_now();
    if (next_signal_check < now - signal_interval) next_signal_check = now + signal_interval;
  }
  // True when the loop must stop: a signal handler raised.
  bool stop() {
    if (!active_) return false;
    const double now = seconds_now();
    if (now < next_signal_check) return false;
    next_signal_check = now + signal_interval;
    if (!signal_raised()) return false;
    interrupted = true;
    return true;
  }

 private:
  bool active_;
};

// ---------------------------------------------------------------------------------------
// The loops

template <class F>
struct signature_of;

// Element i of an output array with its own stride.
template <class T>
void put(char* base, npy_intp step, npy_intp i, T value) {
  *reinterpret_cast<T*>(base + i * step) = value;
}

// The outputs of each kind of result, in order: the doubles, then the status codes.
template <class R>
struct outputs_of;
template <>
struct outputs_of<double> {
  static constexpr int types[] = {NPY_DOUBLE};
  static void write(char* const* out, const npy_intp* steps, npy_intp i, double r) {
    put(out[0], steps[0], i, r);
  }
};
template <>
struct outputs_of<land::interval> {
  static constexpr int types[] = {NPY_DOUBLE, NPY_DOUBLE};
  static void write(char* const* out, const npy_intp* steps, npy_intp i, land::interval r) {
    put(out[0], steps[0], i, r.lower);
    put(out[1], steps[1], i, r.upper);
  }
};
template <>
struct outputs_of<land::sample_size> {
  static constexpr int types[] = {NPY_DOUBLE, NPY_DOUBLE};
  static void write(char* const* out, const npy_intp* steps, npy_intp i, land::sample_size r) {
    put(out[0], steps[0], i, r.n);
    put(out[1], steps[1], i, r.power);
  }
};
template <>
struct outputs_of<land::checked> {
  static constexpr int types[] = {NPY_DOUBLE, NPY_INT};
  static void write(char* const* out, const npy_intp* steps, npy_intp i, land::checked r) {
    put(out[0], steps[0], i, r.value);
    put(out[1], steps[1], i, static_cast<int>(r.cause));
  }
};
template <>
struct outputs_of<land::en689_result> {
  static constexpr int types[] = {NPY_DOUBLE, NPY_DOUBLE, NPY_INT, NPY_INT};
  static void write(char* const* out, const npy_intp* steps, npy_intp i, land::en689_result r) {
    put(out[0], steps[0], i, r.u_r);
    put(out[1], steps[1], i, r.u_t);
    put(out[2], steps[2], i, static_cast<int>(r.decision));
    put(out[3], steps[3], i, static_cast<int>(r.cause));
  }
};
template <>
struct outputs_of<land::checked_interval> {
  static constexpr int types[] = {NPY_DOUBLE, NPY_DOUBLE, NPY_INT, NPY_INT};
  static void write(char* const* out, const npy_intp* steps, npy_intp i,
                    land::checked_interval r) {
    put(out[0], steps[0], i, r.lower);
    put(out[1], steps[1], i, r.upper);
    put(out[2], steps[2], i, static_cast<int>(r.lower_cause));
    put(out[3], steps[3], i, static_cast<int>(r.upper_cause));
  }
};

template <class R, class... A>
struct signature_of<R (*)(A...)> {
  using result = R;
  static constexpr int nin = sizeof...(A);
  static constexpr int nout = sizeof outputs_of<R>::types / sizeof(int);
};

template <auto f, std::size_t... I>
auto call_at(char* const* args, npy_intp i, const npy_intp* steps, std::index_sequence<I...>) {
  return f(*reinterpret_cast<const double*>(args[I] + i * steps[I])...);
}

// The inner loop NumPy calls on each run of elements, with its own strides per argument.
template <auto f>
void loop(char** args, const npy_intp* dimensions, const npy_intp* steps, void*) {
  using sig = signature_of<decltype(f)>;
  constexpr int nin = sig::nin;
  if (interrupted) {
    if (still_interrupted()) return;
    interrupted = false;
  }
  without_gil released;
  signal_poll poll;
  const npy_intp size = dimensions[0];
  for (npy_intp i = 0; i < size; ++i) {
    outputs_of<typename sig::result>::write(
        args + nin, steps + nin, i, call_at<f>(args, i, steps, std::make_index_sequence<nin>{}));
    if (poll.stop()) break;
  }
  // The core signals nothing through the floating-point flags (it answers NaN outside its
  // domain), but its intermediate steps raise them; NumPy would report them as warnings.
  std::feclearexcept(FE_ALL_EXCEPT);
}

// ---------------------------------------------------------------------------------------
// Documentation

// The result kinds of land_functions.def.
namespace kind {
struct value {};
struct pair {};
struct sample_size {};
struct count {};
struct none {};
struct checked {};
struct checked_pair {};
struct decision {};
}  // namespace kind

// What each function computes, in a line or two, and a call to show in its example. A
// function of the list that is missing here is still bound, with a plainer docstring.
struct description {
  const char* name;
  const char* summary;
  const char* example;
  const char* output;  // its value to a few digits
};

const description descriptions[] = {
    {"students_t_cdf", "P(T <= t) for Student's t with real degrees of freedom nu (nothing is "
     "checked).", "students_t_cdf(5.5, 1.3)", "0.87729165..."},
    {"students_t_quantile", "The p-quantile of Student's t; NaN unless 0 < p < 1.",
     "students_t_quantile(5.5, 0.9)", "1.45597703..."},
    {"t_land", "The p-quantile of Land's tilted t with nu >= 2 degrees of freedom and tilt b.",
     "t_land(9, -0.8, 0.95)", "-0.6338356..."},
    {"t_equal_tailed", "The alpha/2 and 1 - alpha/2 quantiles of the tilted t.",
     "t_equal_tailed(9, -0.8, 0.1)", "(-4.5732953..., -0.6338356...)"},
    {"t_land_two_sided", "The unbiased two-sided acceptance region of the tilted t at level "
     "alpha.", "t_land_two_sided(9, -0.8, 0.1)", "(-4.3475181..., -0.4969827...)"},
    {"t_land_cdf", "P(T <= t) under the tilted t; NaN unless 2 <= nu < inf, b is finite and t "
     "is not NaN.", "t_land_cdf(9, -0.8, 0.4)", "0.99723391..."},
    {"t_land_ccdf", "P(T > t) under the tilted t, accumulated from the upper end so that a "
     "small tail keeps its relative accuracy.", "t_land_ccdf(9, -0.8, 0.4)", "0.00276608..."},
    {"H", "Land's H: ybar + s^2/2 + s H / sqrt(n - 1) is the lower limit at level p for the "
     "log of the mean (p is the lower limit's level: velbrook.land_h takes the upper "
     "limit's).", "H(10, 0.5, 0.05)", "2.21978690..."},
    {"H_two_sided_equal_tailed", "The pair of H of the equal-tailed two-sided interval at "
     "confidence conf.", "H_two_sided_equal_tailed(10, 0.5, 0.9)", "(-1.6027808..., 2.21978690...)"},
    {"H_two_sided_umpu", "The pair of H of the two-sided UMPU interval at confidence conf.",
     "H_two_sided_umpu(10, 0.5, 0.9)", "(-1.6750653..., 2.07227122...)"},
    {"H_nu2_exact", "H(3, s, p) in closed form.", "H_nu2_exact(0.7, 0.05)", "9.12038011..."},
    {"land_limit", "The log-scale limit: the lower limit at level p for mu + sigma^2/2.",
     "land_limit(10, 1.0, 0.5, 0.95)", "0.85786985..."},
    {"lognormal_lcl", "The lower one-sided limit for the lognormal mean at confidence conf.",
     "lognormal_lcl(10, 1.0, 0.5, 0.95)", "2.35813218..."},
    {"lognormal_ucl", "The upper one-sided limit for the lognormal mean at confidence conf.",
     "lognormal_ucl(10, 1.0, 0.5, 0.95)", "4.45917817..."},
    {"lognormal_interval_equal_tailed", "The equal-tailed two-sided interval for the "
     "lognormal mean at confidence conf.", "lognormal_interval_equal_tailed(10, 1.0, 0.5, 0.95)", "(2.23734027..., 4.96078157...)"},
    {"lognormal_interval_umpu", "The two-sided UMPU interval for the lognormal mean at "
     "confidence conf.", "lognormal_interval_umpu(10, 1.0, 0.5, 0.95)", "(2.20904723..., 4.81209561...)"},
    {"lognormal_pvalue_less", "The p-value of Land's exact test, alternative mean < mu: the "
     "upper limit at confidence 1 - p equals mu.", "lognormal_pvalue_less(10, 1.0, 0.5, 3.5)", "0.25012083..."},
    {"lognormal_pvalue_greater", "The p-value of Land's exact test, alternative mean > mu: "
     "the lower limit at confidence 1 - p equals mu.",
     "lognormal_pvalue_greater(10, 1.0, 0.5, 3.5)", "0.74987916..."},
    {"lognormal_pvalue_two_sided", "Twice the smaller one-sided p-value, at most 1.",
     "lognormal_pvalue_two_sided(10, 1.0, 0.5, 3.5)", "0.50024166..."},
    {"lognormal_pvalue_umpu", "The p-value of the UMPU two-sided test: mu is an end of "
     "lognormal_interval_umpu at confidence 1 - p.", "lognormal_pvalue_umpu(10, 1.0, 0.5, 3.5)", "0.45389691..."},
    {"lognormal_power_less", "The exact power of Land's one-sided test that the mean is below "
     "mu0, for a sample of n with log SD sigma, true mean ratio * mu0, at confidence conf.",
     "lognormal_power_less(10, 1.0, 0.5, 0.95)", "0.34422686..."},
    {"lognormal_power_greater", "The exact power of Land's one-sided test that the mean is "
     "above mu0, for a sample of n with log SD sigma, true mean ratio * mu0, at confidence "
     "conf.", "lognormal_power_greater(10, 1.0, 2.0, 0.95)", "0.67517497..."},
    {"lognormal_sample_size_less", "The smallest whole n >= 3 at which the test that the mean "
     "is below mu0 reaches the target power, and the power it reaches; NaN where no n up to "
     "10,000 does.", "lognormal_sample_size_less(1.0, 0.5, 0.95, 0.8)", "(30.0, 0.80600971...)"},
    {"lognormal_sample_size_greater", "The smallest whole n >= 3 at which the test that the "
     "mean is above mu0 reaches the target power, and the power it reaches; NaN where no n up "
     "to 10,000 does.", "lognormal_sample_size_greater(1.0, 2.0, 0.95, 0.8)", "(15.0, 0.81211759...)"},
    {"noncentral_t_cdf", "P(T <= t) for the noncentral t with nu > 0 degrees of freedom and "
     "noncentrality delta.", "noncentral_t_cdf(9, 1.5, 2.0)", "0.65587591..."},
    {"noncentral_t_ccdf", "P(T > t) for the noncentral t, integrated from its own end so that "
     "a small tail keeps its relative accuracy.", "noncentral_t_ccdf(9, 1.5, 2.0)", "0.34412408..."},
    {"noncentral_t_quantile", "The p-quantile of the noncentral t.",
     "noncentral_t_quantile(9, 1.5, 0.95)", "3.75850331..."},
    {"noncentral_t_delta", "The noncentrality delta at which P(T <= t) = p.",
     "noncentral_t_delta(9, 2.0, 0.05)", "3.76485856..."},
    {"tolerance_factor", "The factor K of the upper tolerance limit exp(ybar + K s), which "
     "covers the proportion coverage of the distribution with confidence conf; also the upper "
     "confidence limit of its coverage-quantile.", "tolerance_factor(10, 0.95, 0.95)",
     "2.91096341..."},
    {"percentile_estimate", "The p-quantile exp(ybar + z_p s) of the lognormal distribution of "
     "the sample.", "percentile_estimate(1.0, 0.5, 0.95)", "6.18685458..."},
    {"percentile_lcl", "The exact lower confidence limit of the p-quantile at confidence conf.",
     "percentile_lcl(10, 1.0, 0.5, 0.95, 0.95)", "4.52062120..."},
    {"percentile_ucl", "The exact upper confidence limit of the p-quantile at confidence conf "
     "(the upper tolerance limit of coverage p).", "percentile_ucl(10, 1.0, 0.5, 0.95, 0.95)",
     "11.6520450..."},
    {"percentile_interval", "The exact equal-tailed two-sided interval for the p-quantile at "
     "confidence conf.", "percentile_interval(10, 1.0, 0.5, 0.95, 0.9)",
     "(4.52062120..., 11.6520450...)"},
    {"exceedance_estimate", "The proportion of the lognormal distribution of the sample above "
     "the limit, Phi((ybar - log limit)/s).", "exceedance_estimate(1.0, 0.5, 5.0)",
     "0.11144566..."},
    {"exceedance_lcl", "The exact lower confidence limit of the proportion above the limit at "
     "confidence conf.", "exceedance_lcl(10, 1.0, 0.5, 5.0, 0.95)", "0.02919852..."},
    {"exceedance_ucl", "The exact upper confidence limit of the proportion above the limit at "
     "confidence conf.", "exceedance_ucl(10, 1.0, 0.5, 5.0, 0.95)", "0.30971596..."},
    {"exceedance_interval", "The exact equal-tailed two-sided interval for the proportion "
     "above the limit at confidence conf.", "exceedance_interval(10, 1.0, 0.5, 5.0, 0.9)",
     "(0.02919852..., 0.30971596...)"},
    {"lognormal_estimate", "The minimum-variance unbiased estimate of the lognormal mean, "
     "exp(ybar) g_n(s^2/2) with Finney's g, to the last place over the whole double range, and "
     "its status.", "lognormal_estimate(10, 1.0, 0.5)", "(3.03853421..., 0)"},
    {"H_checked", "H and its status: here 10, root_digits_exhausted, since the digits of the "
     "root of Land's equation cannot hold H with s sqrt(n - 1) so large (the limits still can).",
     "H_checked(1e20, 0.5, 0.05)", "(nan, 10)"},
    {"lognormal_lcl_checked", "lognormal_lcl and its status.",
     "lognormal_lcl_checked(10, 1.0, 0.5, 0.95)", "(2.35813218..., 0)"},
    {"lognormal_ucl_checked", "lognormal_ucl and its status: here 2, level_rounds_to_one, "
     "since 1 - conf rounds to 1.", "lognormal_ucl_checked(10, 1.0, 0.5, 1e-17)", "(nan, 2)"},
    {"lognormal_interval_equal_tailed_checked", "lognormal_interval_equal_tailed and the status "
     "of each limit.", "lognormal_interval_equal_tailed_checked(10, 1.0, 0.5, 0.95)",
     "(2.23734027..., 4.96078157..., 0, 0)"},
    {"lognormal_interval_umpu_checked", "lognormal_interval_umpu and the status of each limit.",
     "lognormal_interval_umpu_checked(10, 1.0, 0.5, 0.95)", "(2.20904723..., 4.81209561..., 0, 0)"},
    {"lognormal_pvalue_less_checked", "lognormal_pvalue_less and its status.",
     "lognormal_pvalue_less_checked(10, 1.0, 0.5, 3.5)", "(0.25012083..., 0)"},
    {"lognormal_pvalue_greater_checked", "lognormal_pvalue_greater and its status.",
     "lognormal_pvalue_greater_checked(10, 1.0, 0.5, 3.5)", "(0.74987916..., 0)"},
    {"lognormal_pvalue_two_sided_checked", "lognormal_pvalue_two_sided and its status.",
     "lognormal_pvalue_two_sided_checked(10, 1.0, 0.5, 3.5)", "(0.50024166..., 0)"},
    {"lognormal_pvalue_umpu_checked", "lognormal_pvalue_umpu and its status.",
     "lognormal_pvalue_umpu_checked(10, 1.0, 0.5, 3.5)", "(0.45389691..., 0)"},
    {"tolerance_factor_checked", "tolerance_factor and its status.",
     "tolerance_factor_checked(10, 0.95, 0.95)", "(2.91096341..., 0)"},
    {"percentile_estimate_checked", "percentile_estimate and its status (overflow or underflow "
     "beyond the double range).", "percentile_estimate_checked(1.0, 0.5, 0.95)",
     "(6.18685458..., 0)"},
    {"percentile_lcl_checked", "percentile_lcl and its status.",
     "percentile_lcl_checked(10, 1.0, 0.5, 0.95, 0.95)", "(4.52062120..., 0)"},
    {"percentile_ucl_checked", "percentile_ucl and its status: here 13, level_below_tail_floor, "
     "since the tail that the level leaves lies below noncentral_tail_floor.",
     "percentile_ucl_checked(10, 1.0, 0.5, 0.95, 1e-320)", "(nan, 13)"},
    {"percentile_interval_checked", "percentile_interval and the status of each limit.",
     "percentile_interval_checked(10, 1.0, 0.5, 0.95, 0.9)", "(4.52062120..., 11.6520450..., 0, 0)"},
    {"exceedance_estimate_checked", "exceedance_estimate and its status (underflow for a fraction "
     "below the smallest double).", "exceedance_estimate_checked(1.0, 0.5, 5.0)",
     "(0.11144566..., 0)"},
    {"exceedance_lcl_checked", "exceedance_lcl and its status.",
     "exceedance_lcl_checked(10, 1.0, 0.5, 5.0, 0.95)", "(0.02919852..., 0)"},
    {"exceedance_ucl_checked", "exceedance_ucl and its status: here 12, noncentral_t_unresolved, "
     "since the noncentral t's integral cannot be held to its tolerance for so many "
     "observations.", "exceedance_ucl_checked(1e10, 1.0, 0.5, 5.0, 0.95)", "(nan, 12)"},
    {"exceedance_interval_checked", "exceedance_interval and the status of each limit.",
     "exceedance_interval_checked(10, 1.0, 0.5, 5.0, 0.9)", "(0.02919852..., 0.30971596..., 0, 0)"},
    {"en689_test", "EN 689's test of compliance with an OELV: U_R = (log oelv - ybar)/s, U_T = "
     "tolerance_factor(n, 0.95, 0.70), the code of the decision (en689_decisions) and of its "
     "status. With 3 to 5 results the preliminary test decides from the largest result alone "
     "(U_R and U_T NaN); from 6 on, compliance when U_R >= U_T.",
     "en689_test(15, 2.0767, 0.4272, 30, 18.14)", "(3.10041521..., 1.91652729..., 0, 0)"},
};

const description* find_description(const char* name) {
  for (const description& d : descriptions) {
    if (std::string(d.name) == name) return &d;
  }
  return nullptr;
}

// "(n, s, p)" from the list becomes "n, s, p".
std::string argument_list(const char* arguments) {
  std::string a(arguments);
  return a.size() >= 2 ? a.substr(1, a.size() - 2) : a;
}

// The names of a function's two results; none for a function of one.
template <class Kind>
constexpr const char* output_names = nullptr;
template <>
constexpr const char* output_names<kind::pair> = "lower, upper";
template <>
constexpr const char* output_names<kind::sample_size> = "n, power";
template <>
constexpr const char* output_names<kind::checked> = "value, cause";
template <>
constexpr const char* output_names<kind::checked_pair> = "lower, upper, lower_cause, upper_cause";
template <>
constexpr const char* output_names<kind::decision> = "u_r, u_t, decision, cause";

const char* range_text(const std::string& range) {
  if (range == "probability") return "a probability in [0, 1]";
  if (range == "quantile") return "finite, or -inf or +inf beyond the double range";
  if (range == "log_limit") return "finite, or an infinite ybar passed through";
  if (range == "data_scale") return "in [0, inf]: the exponential of a log-scale limit may "
                                    "overflow or reach 0";
  if (range == "statistic") return "finite, or -inf or +inf for a test statistic whose "
                                   "quotient overflows (it still decides)";
  return "finite";
}

// Docstrings live as long as the module (the ufunc keeps a pointer to its text).
std::deque<std::string> docstrings;

// Text broken into lines of at most `width` characters, each after `indent`.
std::string wrap(const std::string& text, const std::string& indent = "",
                 std::size_t width = 79) {
  std::string out, line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (!line.empty() && indent.size() + line.size() + 1 + word.size() > width) {
      out += indent + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  if (!line.empty()) out += indent + line + "\n";
  return out;
}

template <class Kind>
const char* make_doc(const char* name, const char* arguments, const char* range, int nin) {
  const std::string args = argument_list(arguments);
  const description* d = find_description(name);
  std::string doc = std::string(name) + "(" + args + ")\n\n";
  doc += wrap(d ? d->summary : "The function of the same name in the C++ core (land.h).");
  std::string about = std::string("The C++ function land::") + name +
                      " as a NumPy ufunc: the arguments broadcast, any real dtype is cast to "
                      "float64, and out=, where= and the other ufunc keywords work as for any "
                      "ufunc. NumPy's line above calls the arguments x1";
  if (nin > 1) about += " to x" + std::to_string(nin);
  about += "; they are, in order, " + args + ".";
  doc += "\n" + wrap(about) + "\nParameters\n----------\n" + args + " : array_like\n";
  doc += wrap(std::string("The arguments of land::") + name + ", broadcast against each "
              "other. A NaN, or a value outside the function's domain, gives NaN.", "    ");
  doc += "\nReturns\n-------\n";
  if constexpr (std::is_same_v<Kind, kind::decision>) {
    doc += std::string(output_names<Kind>) + " : ndarray, or numpy.float64 and numpy.intc\n";
    doc += wrap(std::string("U_R and U_T, arrays of the broadcast shape (scalars for scalar "
                            "arguments), each ") + range_text(range) + " or NaN (both NaN for "
                "the preliminary test of 3 to 5 results); then the code of the decision, "
                "whose words are en689_decisions[code], and that of its status, whose name "
                "is status_names[code] and whose cause is status_causes[code] (0 is ok; "
                "without a decision the status says why).", "    ");
  } else if constexpr (std::is_same_v<Kind, kind::checked> ||
                       std::is_same_v<Kind, kind::checked_pair>) {
    constexpr bool one = std::is_same_v<Kind, kind::checked>;
    doc += std::string(output_names<Kind>) + " : ndarray, or numpy.float64 and numpy.intc\n";
    doc += wrap(std::string(one ? "The value, an array of the broadcast shape (a scalar for "
                                  "scalar arguments), "
                                : "The lower and upper limits, arrays of the broadcast shape "
                                  "(scalars for scalar arguments), each ") +
                    range_text(range) + " or NaN; then the code of " +
                    (one ? "its" : "each one's") +
                    " status, whose name is status_names[code] and whose cause, worded to "
                    "follow the value's name, is status_causes[code] (0 is ok).",
                "    ");
  } else if constexpr (output_names<Kind> != nullptr) {
    doc += std::string(output_names<Kind>) + " : ndarray or numpy.float64\n";
    doc += wrap(std::string("Two arrays of the broadcast shape (scalars for scalar "
                            "arguments), each ") + range_text(range) + " or NaN.", "    ");
  } else {
    doc += "out : ndarray or numpy.float64\n";
    doc += wrap(std::string("An array of the broadcast shape (a scalar for scalar "
                            "arguments), ") + range_text(range) + " or NaN.", "    ");
  }
  doc += "\nNotes\n-----\n";
  doc += wrap("A vector call gives the same bits as a loop of scalar calls. The loop runs "
              "without the GIL and answers Ctrl-C within about 50 ms plus one value's time; "
              "with out=, the elements finished before the interrupt hold their values and "
              "the others are left as they were.");
  if (d) {
    doc += std::string("\nExamples\n--------\n>>> from velbrook import native\n>>> native.") +
           d->example + "  # doctest: +ELLIPSIS\n" + d->output + "\n";
  }
  docstrings.push_back(std::move(doc));
  return docstrings.back().c_str();
}

// ---------------------------------------------------------------------------------------
// Binding

template <auto f>
PyObject* call_count(PyObject*, PyObject*) {
  return PyLong_FromLongLong(static_cast<long long>(f()));
}

template <auto f>
PyObject* call_none(PyObject*, PyObject*) {
  f();
  Py_RETURN_NONE;
}

int add_function(PyObject* module, PyMethodDef* def) {
  PyObject* function = PyCFunction_NewEx(def, nullptr, PyModule_GetNameObject(module));
  if (!function) return -1;
  if (PyModule_AddObject(module, def->ml_name, function) < 0) {
    Py_DECREF(function);
    return -1;
  }
  return 0;
}

template <class Kind, auto f>
int add(PyObject* module, const char* name, const char* arguments, const char* range) {
  if constexpr (std::is_same_v<Kind, kind::count>) {
    static PyMethodDef def = {name, &call_count<f>, METH_NOARGS,
                              "Integrand evaluations made by the quadrature since loading or "
                              "the last reset. The count is a plain process-wide integer, "
                              "as the core keeps it: calls running in several threads at "
                              "once (dask's threaded scheduler, say) lose some of each "
                              "other's increments, so it is exact only for calls made one "
                              "at a time."};
    return add_function(module, &def);
  } else if constexpr (std::is_same_v<Kind, kind::none>) {
    static PyMethodDef def = {name, &call_none<f>, METH_NOARGS,
                              "Sets the evaluation count to 0."};
    return add_function(module, &def);
  } else {
    using sig = signature_of<decltype(f)>;
    constexpr int nargs = sig::nin + sig::nout;
    static PyUFuncGenericFunction loops[] = {&loop<f>};
    static void* data[] = {nullptr};
    static char types[nargs];
    using outputs = outputs_of<typename sig::result>;
    for (int i = 0; i < nargs; ++i) {
      types[i] = static_cast<char>(i < sig::nin ? NPY_DOUBLE : outputs::types[i - sig::nin]);
    }
    PyObject* ufunc = PyUFunc_FromFuncAndData(
        loops, data, types, 1, sig::nin, sig::nout, PyUFunc_None, name,
        make_doc<Kind>(name, arguments, range, sig::nin), 0);
    if (!ufunc) return -1;
    if (PyModule_AddObject(module, name, ufunc) < 0) {
      Py_DECREF(ufunc);
      return -1;
    }
    return 0;
  }
}

// Every function of the list, and the dict _arguments: each name with its argument names
// ("n, s, p"), from which velbrook.signature builds an inspect.Signature.
int add_all(PyObject* module) {
  PyObject* arguments_of = PyDict_New();
  if (!arguments_of || PyModule_AddObject(module, "_arguments", arguments_of) < 0) {
    Py_XDECREF(arguments_of);
    return -1;
  }
#define LAND_FUNCTION(name, result, range, arity, arguments)                              \
  if (add<kind::result, &land::name>(module, #name, #arguments, #range) < 0) return -1;   \
  if (PyDict_SetItemString(arguments_of, #name,                                          \
                           PyUnicode_FromString(argument_list(#arguments).c_str())) < 0) { \
    return -1;                                                                            \
  }
#include "land_functions.def"
#undef LAND_FUNCTION
  return 0;
}

// The constants of land.h that say what the method resolves, under their C++ names.
struct constant {
  const char* name;
  double value;
};
const constant constants[] = {
    {"root_rel_tol", land::root_rel_tol},
    {"land_root_abs_tol", land::land_root_abs_tol},
    {"max_resolved_level", land::max_resolved_level},
    {"range_depth", land::range_depth},
    {"pvalue_floor", land::pvalue_floor},
    {"finney_max_terms", land::finney_max_terms},
    {"power_abs_tol", land::power_abs_tol},
    {"noncentral_tail_floor", land::noncentral_tail_floor},
    {"en689_coverage", land::en689_coverage},
    {"en689_confidence", land::en689_confidence},
    {"en689_statistical_n", land::en689_statistical_n},
};

int add_object(PyObject* module, const char* name, PyObject* value) {
  if (!value || PyModule_AddObject(module, name, value) < 0) {
    Py_XDECREF(value);
    return -1;
  }
  return 0;
}

// A tuple made of an array of the core, each item by make_item (PyUnicode_FromString for a
// string, PyFloat_FromDouble for a number, or a column of a table).
template <class T, std::size_t N, class Make>
int add_tuple(PyObject* module, const char* name, const T (&items)[N], Make make_item) {
  PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(N));
  if (!tuple) return -1;
  for (std::size_t i = 0; i < N; ++i) {
    PyObject* item = make_item(items[i]);
    if (!item) {
      Py_DECREF(tuple);
      return -1;
    }
    PyTuple_SET_ITEM(tuple, static_cast<Py_ssize_t>(i), item);  // the tuple takes the reference
  }
  return add_object(module, name, tuple);
}

// The constants; EN 689's decisions (en689_decisions, indexed by the decision's code) and
// the fractions of its preliminary test (en689_preliminary_fractions, for 3, 4 and 5
// results); and the table of statuses as two tuples indexed by the code that the checked
// functions return: status_names ("ok", "overflow", ...) and status_causes, the phrases that
// word each cause after the name of the value ("the upper limit ...").
int add_constants_and_statuses(PyObject* module) {
  for (const constant& c : constants) {
    if (add_object(module, c.name, PyFloat_FromDouble(c.value)) < 0) return -1;
  }
  if (add_tuple(module, "en689_decisions", land::en689_decision_names, PyUnicode_FromString) < 0 ||
      add_tuple(module, "en689_preliminary_fractions", land::en689_preliminary_fractions,
                PyFloat_FromDouble) < 0) {
    return -1;
  }
  const auto name_of = [](const land::status_text& t) { return PyUnicode_FromString(t.name); };
  const auto cause_of = [](const land::status_text& t) { return PyUnicode_FromString(t.cause); };
  if (add_tuple(module, "status_names", land::status_table, name_of) < 0) return -1;
  return add_tuple(module, "status_causes", land::status_table, cause_of);
}

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "velbrook.native",
    "The native core of Velbrook as NumPy ufuncs: Student's t, Land's tilted t distribution,\n"
    "Land's H, the limits, p-values, the noncentral t and the exposure statistics (and any\n"
    "other function of land.h), each under its C++ name. Arguments broadcast; scalars give\n"
    "numpy.float64; a function with two results gives a tuple of two. Outside its domain a\n"
    "function answers NaN. A checked function (lognormal_estimate, H_checked, the *_checked\n"
    "limits and p-values) adds the code of each value's status, named by status_names and\n"
    "worded by status_causes; the constants of land.h (max_resolved_level, pvalue_floor, ...)\n"
    "are attributes too. The functions of a sample with non-detects (censored_mle,\n"
    "censored_ros, censored_limits) take whole arrays and return dicts.",
    -1, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

PyMODINIT_FUNC PyInit_native() {
  import_array();
  import_umath();
  // The thread that runs signal handlers, which need not be the one importing the module.
  PyObject* threading = PyImport_ImportModule("threading");
  PyObject* main = threading ? PyObject_CallMethod(threading, "main_thread", nullptr) : nullptr;
  PyObject* ident = main ? PyObject_GetAttrString(main, "ident") : nullptr;
  Py_XDECREF(main);
  Py_XDECREF(threading);
  if (!ident) return nullptr;
  main_thread_id = PyLong_AsUnsignedLong(ident);
  Py_DECREF(ident);
  if (PyErr_Occurred()) return nullptr;
  PyObject* module = PyModule_Create(&module_def);
  if (!module) return nullptr;
  if (add_all(module) < 0 || add_constants_and_statuses(module) < 0 ||
      add_sample_functions(module) < 0) {
    Py_DECREF(module);
    return nullptr;
  }
  return module;
}
