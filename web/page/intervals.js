// The four choices of interval: the sides they bound, the module's functions that give
// their limits and exact test (each value with its status), and the words that name them.
// Read by the worker and by the page.
(function (V) {
  "use strict";

  // `label` names the choice; `statement` says what the limits are, after the level (the
  // headline of the results and the report read "95% upper confidence limit for the mean:
  // 10.95848"); `claim` is what a small p-value shows of the mean against the action level.
  V.INTERVALS = {
    upper: { sides: ["upper"], limits: "lognormal_ucl_checked",
             test: "lognormal_pvalue_less_checked", label: "upper confidence limit",
             claim: "below", statement: "upper confidence limit for the mean" },
    lower: { sides: ["lower"], limits: "lognormal_lcl_checked",
             test: "lognormal_pvalue_greater_checked", label: "lower confidence limit",
             claim: "above", statement: "lower confidence limit for the mean" },
    "equal-tailed": { sides: ["lower", "upper"], limits: "lognormal_interval_equal_tailed_checked",
                      test: "lognormal_pvalue_two_sided_checked",
                      label: "two-sided interval, equal tails", claim: "different from",
                      statement: "equal-tailed two-sided confidence interval for the mean" },
    umpu: { sides: ["lower", "upper"], limits: "lognormal_interval_umpu_checked",
            test: "lognormal_pvalue_umpu_checked", label: "two-sided interval, unbiased (UMPU)",
            claim: "different from",
            statement: "UMPU (unbiased) two-sided confidence interval for the mean" },
  };
})(self.Velbrook = self.Velbrook || {});
