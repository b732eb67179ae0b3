// The calculator's statistics (web/page/stats.js) under node: reading pasted columns and CSV
// files, with the messages for bad input; the log summaries and Finney's estimate against
// 40-digit references; and, through the module, the meaning of the limits, the H and the
// p-value sentence for each choice of interval.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { join } from "node:path";
import test from "node:test";
import { pathToFileURL } from "node:url";

import { root, site } from "./helpers.mjs";

const S = createRequire(import.meta.url)(join(root, "web/page/stats.js"));
const m = await (await import(pathToFileURL(join(site, "velbrook.js")).href)).default();

function message(run) {
  try {
    run();
  } catch (e) {
    assert.ok(e instanceof S.InputError, `an InputError, not ${e}`);
    return { field: e.field, message: e.message };
  }
  assert.fail("no error");
}

test("pasted measurements: separators, decimal commas, blank lines", () => {
  const cases = [
    ["8.12\n7.32\n4.82", [8.12, 7.32, 4.82], false],
    ["8,12\n7,32\r\n4,82\n", [8.12, 7.32, 4.82], true],  // a column from a spreadsheet
    ["8,12 7,32\t4,82", [8.12, 7.32, 4.82], true],
    ["8.12, 7.32, 4.82", [8.12, 7.32, 4.82], false],
    ["1,2,3", [1, 2, 3], false],                          // two commas: separators
    ["1,2,3\n4,5", [1, 2, 3, 4, 5], false],              // ... on every line
    ["1, 2, 3,", [1, 2, 3], false],                       // a comma not between digits
    ["1,5\n2.5\n3", [1, 5, 2.5, 3], false],               // a point elsewhere: commas separate
    ["1;2;3", [1, 2, 3], false],
    ["1e-3\n2E2\n.5\n+4", [0.001, 200, 0.5, 4], false],
    ["\n  8.12 \n\n7.32\t\n4.82\n\n", [8.12, 7.32, 4.82], false],
  ];
  for (const [text, values, decimalComma] of cases) {
    const got = S.parseMeasurements(text);
    assert.deepEqual(got.values, values, JSON.stringify(text));
    assert.equal(got.decimalComma, decimalComma, JSON.stringify(text));
  }
  assert.deepEqual(S.parseMeasurements("1\n\n2 3\n4").lines, [1, 3, 3, 4]);
});

test("bad measurements: the message names the value by its position, its line and itself", () => {
  const cases = [
    ["8.12\n7.32\n4.82\nn.d.\n5", "measurement 4 (line 4): 'n.d.' is not a number"],
    ["1\n2\n3\n4\n5\n6\n0", "all measurements must be positive: measurement 7 (line 7) is 0"],
    // Several on a line: the position among all the values, as R's x[3].
    ["0.82 3.9 0 12.6", "all measurements must be positive: measurement 3 (line 1) is 0"],
    ["1\n2\n-3", "all measurements must be positive: measurement 3 (line 3) is -3"],
    ["1\n0x10\n3", "measurement 2 (line 2): '0x10' is not a number"],
    ["1\nInfinity\n3", "measurement 2 (line 2): 'Infinity' is not a number"],
    ["1 2\nNA 4", "measurement 3 (line 2): 'NA' is not a number"],
    ["1\n1e999\n3", "measurement 2 (line 2): '1e999' is too large to be a measurement"],
    ["1, 2, <0.5", "measurement 3 (line 1): '<0.5' is a value below a detection limit"],
    ["1\n2\n< 0,5\n4", "measurement 3 (line 3): '< 0,5' is a value below a detection limit"],
  ];
  for (const [text, want] of cases) {
    const got = message(() => S.parseMeasurements(text));
    assert.equal(got.field, "measurements", JSON.stringify(text));
    assert.ok(got.message.startsWith(want), `${JSON.stringify(text)}: ${got.message}`);
  }
  // Each message says what to do: not a number, the omit choice; a non-detect, that it is
  // not yet supported.
  assert.match(message(() => S.parseMeasurements("1\nNA\n3")).message, /to leave out the entries that are not numbers, tick the box/);
  assert.match(message(() => S.parseMeasurements("1\n<0.5\n3")).message, /non-detects are not yet supported/);
  const small = message(() => S.summarise(S.parseMeasurements("4.1\n5.2").values, "measurements"));
  assert.match(small.message, /^at least 3 measurements are needed; only 2 were given$/);
  assert.match(message(() => S.summarise([], "measurements")).message, /none were given/);
  assert.match(message(() => S.summarise([5, 5, 5], "measurements")).message,
               /all 3 measurements are equal/);
});

test("CSV files: groups in order of appearance, quoting, semicolons with decimal commas", () => {
  const plain = "site,conc\nA,1\nB,4\nA,2\nA,3\nB,5\nB,7\n";
  assert.deepEqual(S.csvColumns(plain), { header: ["site", "conc"], group: 0, value: 1 });
  assert.deepEqual(S.groupsFromCsv(plain, 0, 1).groups.map((g) => [g.name, g.values, g.firstLine]),
                   [["A", [1, 2, 3], 2], ["B", [4, 5, 7], 3]]);
  const semicolons = "conc;site\r\n1,5;north\r\n2,5;north\r\n3;north\r\n";
  assert.deepEqual(S.csvColumns(semicolons), { header: ["conc", "site"], group: 1, value: 0 });
  assert.deepEqual(S.groupsFromCsv(semicolons, 1, 0).groups[0].values, [1.5, 2.5, 3]);
  const quoted = 'name,"value"\n"north, upper",1\n"a ""b""",2\n"two\nlines",3\nx,4\n';
  const { groups } = S.groupsFromCsv(quoted, 0, 1);
  assert.deepEqual(groups.map((g) => g.name), ["north, upper", 'a "b"', "two\nlines", "x"]);
  assert.equal(groups[3].firstLine, 6, "a quoted line break counts as a line");
  // No group column: one group, named after the value column.
  assert.deepEqual(S.groupsFromCsv(plain, -1, 1).groups.map((g) => [g.name, g.values.length]), [["conc", 6]]);
});

test("bad CSV files: the message names the line", () => {
  const cases = [
    ["site,conc\nA,1\nA,n.d.\nA,3", "line 3: 'n.d.' is not a number (to leave out the entries that are not numbers, tick the box below the data)"],
    ["site,conc\nA,1\nA,<0.5\nA,3", "line 3: '<0.5' is a value below a detection limit; non-detects are not yet supported, so remove it or give a measured value"],
    ["site,conc\nA,1\nA,\nA,3", "line 3: there is no value in the column 'conc'"],
    ["site,conc\nA,1\nA,2\nA,0", "all measurements must be positive: line 4 is 0"],
    ["site,conc\n", "the CSV needs a header row and at least one row of data"],
  ];
  for (const [text, want] of cases) {
    assert.deepEqual(message(() => S.groupsFromCsv(text, 0, 1)), { field: "csv-text", message: want });
  }
});

test("the omit choice leaves out what is not a number, as na.rm does, and says which", () => {
  const pasted = S.parseMeasurements("8.12\nNA\n4.82 n.d. 6.5\n\n,7.1", "measurements", true);
  assert.deepEqual(pasted.values, [8.12, 4.82, 6.5, 7.1]);
  assert.deepEqual(pasted.omitted, [{ token: "NA", index: 2, line: 2 },
                                    { token: "n.d.", index: 4, line: 3 }]);
  assert.deepEqual(S.parseMeasurements("1\n2\n3", "measurements", true).omitted, []);
  // A value below a detection limit is never left out, nor one that is not positive.
  assert.match(message(() => S.parseMeasurements("1\nNA\n<0.5", "measurements", true)).message,
               /^measurement 3 \(line 3\): '<0.5' is a value below a detection limit/);
  assert.match(message(() => S.parseMeasurements("1\nNA\n0", "measurements", true)).message,
               /^all measurements must be positive: measurement 3 \(line 3\) is 0$/);
  const csv = S.groupsFromCsv("site,conc\nA,1\nA,\nA,NA\nB,2\nA,3\n", 0, 1, "csv-text", true);
  assert.deepEqual(csv.groups.map((g) => [g.name, g.values]), [["A", [1, 3]], ["B", [2]]]);
  assert.deepEqual(csv.omitted, [{ token: "", line: 3 }, { token: "NA", line: 4 }]);
});

test("typed summaries and settings: values and messages", () => {
  assert.deepEqual(S.parseSummaries({ scale: "log", n: "15", meanlog: "2.0767", sdlog: "0,4272" }),
                   { n: 15, meanlog: 2.0767, sdlog: 0.4272 });
  const geometric = S.parseSummaries({ scale: "geometric", n: "15", gm: "8", gsd: "1.5" });
  assert.deepEqual(geometric, { n: 15, meanlog: Math.log(8), sdlog: Math.log(1.5) });
  const bad = [
    [{ scale: "log", n: "2", meanlog: "1", sdlog: "1" }, "summary-n", /at least 3/],
    [{ scale: "log", n: "15.5", meanlog: "1", sdlog: "1" }, "summary-n", /whole number/],
    [{ scale: "log", n: "15", meanlog: "x", sdlog: "1" }, "summary-meanlog", /'x' is not a number/],
    [{ scale: "log", n: "15", meanlog: "1", sdlog: "0" }, "summary-sdlog", /positive/],
    [{ scale: "geometric", n: "15", gm: "-1", gsd: "2" }, "summary-gm", /positive/],
    [{ scale: "geometric", n: "15", gm: "8", gsd: "0.5" }, "summary-gsd", /greater than 1/],
    [{ scale: "geometric", n: "15", gm: "8", gsd: "" }, "summary-gsd", /is needed/],
  ];
  for (const [form, field, pattern] of bad) {
    const got = message(() => S.parseSummaries(form));
    assert.equal(got.field, field, JSON.stringify(form));
    assert.match(got.message, pattern);
  }
  assert.equal(S.parseLevel("95%", "conf", "the confidence level"), 0.95);
  assert.equal(S.parseLevel("0,9", "conf", "the confidence level"), 0.9);
  for (const text of ["1", "0", "100%", "-0.5", "high"]) {
    assert.equal(message(() => S.parseLevel(text, "conf", "the confidence level")).field, "conf", text);
  }
});

test("the log summaries and Finney's estimate against 40-digit references", () => {
  // The mean of the logs is the correctly rounded sum over n, whatever the order.
  assert.equal(S.fsum([1e100, 1, -1e100, 1e-100]), 1);
  assert.equal(S.fsum([0.1, 0.2, 0.3, -0.6]), 2.7755575615628914e-17);  // Python's math.fsum
  assert.equal(S.fsum(Array(10).fill(0.1)), 1);
  // g_n(s^2/2) = 0F1(; (n - 1)/2; (n - 1)^2 s^2 / (4n)) from mpmath's hyp0f1.
  const table = [[15, 0.4272, 1.088411055708690363], [3, 2.0, 2.8494121455711443625],
                 [100, 0.1, 1.0049620277180194148], [5, 4.0, 50.460548774446154968]];
  for (const [n, s, g] of table) {
    const got = S.finneyG(n, s * s / 2);
    assert.ok(Math.abs(got - g) <= 4e-16 * g, `g_${n}(${s}^2/2) = ${got}, not ${g}`);
  }
  // Q-Q positions: R's ppoints, and quantiles symmetric about 0.
  const qq = S.qqPoints([3, 1, 2]);
  assert.deepEqual(qq.map((p) => p.y), [1, 2, 3]);
  assert.equal(qq[1].z, 0);
  assert.equal(qq[0].z, -qq[2].z);
  assert.ok(Math.abs(S.qnorm(0.975) - 1.959963984540054) < 1e-15);
  assert.ok(Math.abs(S.qnorm(1e-10) + 6.361340902404056) < 1e-14);
});

// The published summaries: n = 15, mean 2.0767 and SD 0.4272 of the logs.
const published = { n: 15, meanlog: 2.0767, sdlog: 0.4272 };

test("each interval: its limits are exp(ybar + s^2/2 + s H / sqrt(n - 1))", () => {
  const { n, meanlog, sdlog } = published;
  for (const interval of Object.keys(S.INTERVALS)) {
    for (const conf of [0.9, 0.95, 0.99]) {
      const r = S.landResult(m, published, { conf, interval, action: null });
      for (const side of S.INTERVALS[interval].sides) {
        const limit = side === "upper" ? r.ucl : r.lcl;
        const fromH = Math.exp(meanlog + sdlog * sdlog / 2 + sdlog * r.h[side] / Math.sqrt(n - 1));
        assert.ok(Math.abs(limit - fromH) <= 1e-14 * limit, `${interval} ${side} at ${conf}`);
      }
      assert.equal(r.pValue, undefined);
    }
  }
  const upper = S.landResult(m, published, { conf: 0.95, interval: "upper", action: null });
  assert.equal(upper.ucl.toFixed(5), "10.97455");
  assert.equal(upper.h.upper.toFixed(8), "1.99370298");
  assert.equal(upper.lcl, undefined);
});

test("the p-value sentence says 'show' exactly when the action level lies beyond the limit", () => {
  // The test inverts the interval: p < 1 - conf exactly when the action level lies outside
  // it, on the side the interval bounds.
  for (const interval of Object.keys(S.INTERVALS)) {
    const conf = 0.9;
    const r = S.landResult(m, published, { conf, interval, action: null });
    const { sides, claim } = S.INTERVALS[interval];
    for (const side of sides) {
      const limit = side === "upper" ? r.ucl : r.lcl;
      for (const [factor, shows] of [[side === "upper" ? 1.001 : 0.999, true],
                                     [side === "upper" ? 0.999 : 1.001, false]]) {
        const action = limit * factor;
        const got = S.landResult(m, published, { conf, interval, action });
        const where = `${interval}, action ${factor} x ${side} limit`;
        assert.equal(got.pValue < 1 - conf, shows, `${where}: p = ${got.pValue}`);
        assert.ok(got.sentence.includes(shows ? "the data show" : "the data do not show"), where);
        assert.ok(got.sentence.includes(`the mean is ${claim} the action level`), where);
        assert.ok(got.sentence.startsWith("At the 90% level"), where);
      }
    }
  }
});

test("a limit beyond the method's reach is NaN and a note in words", () => {
  // Three measurements with an SD of the logs of 6: the upper limit at 0.999 is out of reach.
  const r = S.landResult(m, { n: 3, meanlog: 0, sdlog: 6 }, { conf: 0.999, interval: "upper", action: 2 });
  assert.ok(Number.isNaN(r.ucl));
  assert.match(r.notes[0], /^The upper limit is beyond the reach of Land's method for n = 3/);
});

test("a value the method does not resolve is NaN and a note naming that cause", () => {
  // A lower limit at 1 - 1e-9 needs the quantile at that level, above the 1 - 1e-7 the core
  // resolves; the UMPU p-value for n = 3 far out has its region's far end within the sliver
  // next to the end of the range that the core leaves out.
  const lower = S.landResult(m, { n: 500, meanlog: 1, sdlog: 0.1 }, { conf: 1 - 1e-9, interval: "lower", action: null });
  assert.ok(Number.isNaN(lower.lcl));
  assert.match(lower.notes[0], /^The lower limit is at a level too extreme for the accuracy of Land's method for n = 500/);
  const umpu = S.landResult(m, { n: 3, meanlog: 20.26, sdlog: 0.1 }, { conf: 0.95, interval: "umpu", action: 1 });
  assert.ok(Number.isNaN(umpu.pValue));
  assert.match(umpu.notes.at(-1), /^The p-value is at a level too extreme for the accuracy of Land's method for n = 3/);
});

test("the report and the CSV carry the results and the version", () => {
  const result = S.landResult(m, published, { conf: 0.95, interval: "upper", action: 12 });
  const run = { source: "summaries typed in", settings: { conf: 0.95, interval: "upper", action: 12 },
                groups: [{ name: "a, b", result }] };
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
  assert.equal(head, "group,n,meanlog,sdlog,estimate,h_lower,h_upper,lcl,ucl,p_value,interval,conf_level,action_level");
  const cells = row.split(/,(?=(?:[^"]*"[^"]*")*[^"]*$)/);
  assert.equal(cells[0], '"a, b"');
  assert.equal(Number(cells[8]), result.ucl, "numbers to their last digit");
  assert.equal(cells[5], "", "no lower H for an upper limit");
});
