// The package's only face toward R: the registered .Call routine that returns Land's H,
// and the module initialisation that registers it. This is the only file that sees R.
#include <Rcpp.h>
#include <R_ext/Rdynload.h>

#include "land.h"
#include "land_equation.h"

// Land's H for a sample of nu + 1 observations with log standard deviation s, for the
// upper limit at level p: R's tables index H by the level of the upper limit. Untested
// (land::h_untested): R's limits and p-values use it with their own error bounds, and R's
// land_h makes the test of H's resolution itself, to name its cause.
double lands_C_cpp(double s, double nu, double p) { return land::h_untested(nu + 1, s, 1 - p); }

// The arguments are converted last to first, each in its own statement, so that a call
// with several bad arguments reports the last one whatever order a compiler would choose
// for the arguments of a single call.
RcppExport SEXP _Velbrook_lands_C_cpp(SEXP sSEXP, SEXP nuSEXP, SEXP pSEXP) {
  BEGIN_RCPP
  Rcpp::RObject rcpp_result_gen;
  Rcpp::RNGScope rcpp_rngScope_gen;
  const double p = Rcpp::as<double>(pSEXP);
  const double nu = Rcpp::as<double>(nuSEXP);
  const double s = Rcpp::as<double>(sSEXP);
  rcpp_result_gen = Rcpp::wrap(lands_C_cpp(s, nu, p));
  return rcpp_result_gen;
  END_RCPP
}

static const R_CallMethodDef call_entries[] = {
    {"_Velbrook_lands_C_cpp", (DL_FUNC)&_Velbrook_lands_C_cpp, 3},
    {NULL, NULL, 0}};

// R finds the routine only through this registration.
RcppExport void R_init_Velbrook(DllInfo* dll) {
  R_registerRoutines(dll, NULL, call_entries, NULL, NULL);
  R_useDynamicSymbols(dll, FALSE);
}
