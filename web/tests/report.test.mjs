// The text report and the CSV of a run's results (web/page/report.js) under node: what they
// carry, numbers to their last digit, and no cell a spreadsheet would run as a formula.
import assert from "node:assert/strict";
import test from "node:test";

import { pageScripts, velbrook, WORKER_SCRIPTS } from "./helpers.mjs";

const V = pageScripts(...WORKER_SCRIPTS);
const S = { ...V.statistics, ...V.format, ...V.report };
const m = await velbrook();

// The published summaries: n = 15, mean 2.0767 and SD 0.4272 of the logs.
const published = { n: 15, meanlog: 2.0767, sdlog: 0.4272 };

// The cells of a CSV line: commas outside quotes separate them.
function cellsOf(line) {
  return line.split(/,(?=(?:[^"]*"[^"]*")*[^"]*$)/);
}

test("the report and the CSV carry the results and the version", () => {
  const result = S.landResult(m, published, { conf: 0.95, interval: "upper", action: 12 });
  const run = { source: "summaries typed in", settings: { conf: 0.95, interval: "upper", action: 12 },
                groups: [{ name: "a, b", result }], pvalueFloor: 1e-300 };
  const text = S.report(run, "9.9.9");
  assert.match(text, /Velbrook 9\.9\.9/);
  assert.match(text, /Method: 95% upper confidence limit, Land's exact method/);
  assert.match(text, /\n  95% upper confidence limit for the mean: 10\.97455\n/);
  assert.match(text, /p-value 0\.\d+/);
  // Each choice names its limits with the level and the side: the equal-tailed interval at
  // 0.9 is the pair of one-sided limits at 0.95.
  const at = (interval, conf) => S.landResult(m, published, { conf, interval, action: null });
  const cases = [
    ["lower", 0.95, `95% lower confidence limit for the mean: ${S.formatNumber(at("lower", 0.95).lcl)}`],
    ["equal-tailed", 0.9, "90% equal-tailed two-sided confidence interval for the mean: " +
      `${S.formatNumber(at("lower", 0.95).lcl)} to 10.97455`],
    ["umpu", 0.95, "95% UMPU (unbiased) two-sided confidence interval for the mean: "],
  ];
  for (const [interval, conf, want] of cases) {
    const report = S.report({ source: "typed", settings: { conf, interval, action: null },
                              groups: [{ name: "x", result: at(interval, conf) }] }, "9.9.9");
    assert.ok(report.includes(`\n  ${want}`), `${interval}: ${report}`);
  }
  assert.equal(S.limitStatement("upper", 0.99, 3), "99% upper confidence limits for the means");
  assert.equal(S.limitStatement("equal-tailed", 0.9, 2),
               "90% equal-tailed two-sided confidence intervals for the means");
  const [head, row] = S.resultsCsv(run).trim().split("\n");
  assert.equal(head, "group,n,meanlog,sdlog,estimate,h_lower,h_upper,lcl,ucl,p_value,interval,conf_level,action_level," +
               "percentile_level,percentile,percentile_ucl,exceedance,exceedance_ucl,en689_decision,en689_u_r,en689_u_t," +
               "nondetects,limits_method,lcl_mc_error,ucl_mc_error");
  const cells = cellsOf(row);
  assert.equal(cells[0], '"a, b"');
  assert.equal(Number(cells[8]), result.ucl, "numbers to their last digit");
  assert.equal(cells[5], "", "no lower H for an upper limit");
  // The exposure statistics after the settings, numbers to their last digit too.
  const e = result.exposure;
  assert.deepEqual(cells.slice(13, 21).map((cell) => (cell === "non-compliance" ? cell : Number(cell))),
                   [0.95, e.percentile, e.percentileUcl, e.exceedance, e.exceedanceUcl,
                    "non-compliance", e.en689.u_r, e.en689.u_t]);
  assert.deepEqual(cells.slice(21), ["0", "exact", "", ""], "a complete sample: no non-detects");
  assert.match(text, /\n  EN 689, statistical test: non-compliance\. With 15 results /);
  assert.match(text, /\n  The 95th percentile is estimated at 16\.10905; at 95% confidence it is at most 23\.87652\.\n/);
  // A p-value below the floor is written as below it, in the report as in the sentence.
  const tail = S.landResult(m, { n: 50, meanlog: 0, sdlog: 0.1 }, { conf: 0.95, interval: "lower", action: 1e-10 });
  const below = S.report({ source: "typed", settings: { conf: 0.95, interval: "lower", action: 1e-10 },
                           groups: [{ name: "x", result: tail }], pvalueFloor: 1e-300 }, "9.9.9");
  assert.match(below, /: p-value < 1e-300\n/);
});

test("with non-detects the report and the CSV carry their count, the method, the fit and the warning", () => {
  const settings = { conf: 0.95, interval: "equal-tailed", action: null, percentile: 0.95,
                     method: "mle-bootstrap" };
  const x = [1, 1, 0.7, 1.5, 3, 2, 4, 5, 8, 10];
  const censored = [true, true, false, false, true, false, false, false, false, true];
  const result = S.landResult(m, S.summarise(x, "measurements", "", censored), settings);
  const run = { source: "typed", settings, groups: [{ name: "x", result }], pvalueFloor: 1e-300 };
  const text = S.report(run, "9.9.9");
  assert.match(text, /\n  n = 10, of which 4 below a detection limit\n/);
  assert.match(text, /\n  Method for non-detects: parametric bootstrap of the censored maximum likelihood fit \(5000 replicates, seed 1\)\n/);
  assert.match(text, /\n  Censored maximum likelihood fit: mean of logs = 0\.4988668, SD of logs = 1\.00106\n/);
  assert.ok(text.includes(`\n  ${result.censored.warning}\n`), text);
  const cells = cellsOf(S.resultsCsv(run).trim().split("\n")[1]);
  assert.deepEqual([cells[7], cells[8]].map(Number), [result.lcl, result.ucl]);
  assert.deepEqual(cells.slice(21), ["4", "mle_bootstrap", String(result.censored.mcError.lower),
                                     String(result.censored.mcError.upper)]);
});

// OWASP's advice for CSV injection: a cell that begins with =, +, -, @, a tab or a carriage
// return is prefixed with a single quote and quoted, so that a spreadsheet shows it as text.
test("a cell that a spreadsheet would run as a formula is written as text; numbers keep their sign", () => {
  const cases = [
    ['=HYPERLINK("http://example.invalid","open")', `"'=HYPERLINK(""http://example.invalid"",""open"")"`],
    ["+1+1", `"'+1+1"`], ["-2+3", `"'-2+3"`], ["@SUM(A1)", `"'@SUM(A1)"`],
    ["\tx", `"'\tx"`], ["\r=1", `"'\r=1"`],
    ["site =1", "site =1"], ["north, upper", '"north, upper"'], ["", ""],
    [-1.5, "-1.5"], [1e-300, "1e-300"], [NaN, "NA"], [Infinity, "Infinity"],
  ];
  for (const [value, want] of cases) assert.equal(S.csvCell(value), want, JSON.stringify(value));
  // In a whole CSV: the group's name neutralised, every number as it was.
  const result = S.landResult(m, published, { conf: 0.95, interval: "upper", action: 12 });
  const run = { source: "CSV", settings: { conf: 0.95, interval: "upper", action: 12 },
                groups: [{ name: '=HYPERLINK("http://example.invalid","open")', result }] };
  const cells = cellsOf(S.resultsCsv(run).trim().split("\n")[1]);
  assert.equal(cells[0], `"'=HYPERLINK(""http://example.invalid"",""open"")"`);
  assert.deepEqual(cells.slice(1, 10).map((cell) => (cell === "" ? undefined : Number(cell))),
                   [result.n, result.meanlog, result.sdlog, result.estimate, undefined,
                    result.h.upper, undefined, result.ucl, result.pValue]);
});
