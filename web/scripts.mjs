// The page's scripts, each after those it reads (they share self.Velbrook): those of the
// worker, which web/assemble.mjs puts before the module and worker.js in the worker's
// source, and the page's own, in the order index.html loads them after that source. The
// node tests load them in the same order.
export const WORKER_SCRIPTS = ["input.js", "intervals.js", "format.js", "csv.js",
                               "statistics.js", "exposure.js", "plot-data.js", "report.js"];
export const PAGE_SCRIPTS = ["intervals.js", "format.js", "plot.js", "calculator.js",
                             "controls.js", "limits-results.js", "limits.js", "planning.js",
                             "tabs.js", "fragment.js", "app.js"];
