// The statistics of a sample (web/page/statistics.js) under node, through the module: the
// log summaries and the core's unbiased estimate against 40-digit references; the meaning
// of the limits, the H and the p-value sentence for each choice of interval; and each value
// the method does not resolve, a note with the cause the core gives it.
import assert from "node:assert/strict";
import test from "node:test";

import { pageScripts, statusCause, velbrook, WORKER_SCRIPTS } from "./helpers.mjs";

const V = pageScripts(...WORKER_SCRIPTS);
const S = { ...V.statistics, ...V.format, INTERVALS: V.INTERVALS };
const m = await velbrook();

const cause = (name) => statusCause(m, name);

test("the log summaries and the unbiased estimate against 40-digit references", () => {
  // The mean of the logs is the correctly rounded sum over n, whatever the order.
  assert.equal(S.fsum([1e100, 1, -1e100, 1e-100]), 1);
  assert.equal(S.fsum([0.1, 0.2, 0.3, -0.6]), 2.7755575615628914e-17);  // Python's math.fsum
  assert.equal(S.fsum(Array(10).fill(0.1)), 1);
  // exp(ybar) g_n(s^2/2), g_n(t) = 0F1(; (n - 1)/2; (n - 1)^2 t / (2n)), from mpmath's
  // hyp0f1 at 50 digits with the doubles' exact values. The sums of more terms than a double
  // holds (n = 1e6, s = 37: where the page's own sum overflowed to Infinity, R gives
  // 3.2022608756e297) and the ends of the double range included.
  const table = [
    [15, 0, 0.4272, 1.088411055708690363], [3, 0, 2.0, 2.8494121455711443625],
    [100, 0, 0.1, 1.0049620277180194148], [5, 0, 4.0, 50.460548774446154968],
    [1e6, 1, 37, 3.202260875643362261e297], [1e6, 0, 37, 1.178045941416853663e297],
    [1e4, 0, 30, 3.366783727777626053e187], [50, -300, 30, 3.689725049041641327e-67],
    [3, 5, 1e-3, 148.41320857363376020],
  ];
  for (const [n, meanlog, sdlog, want] of table) {
    const r = S.landResult(m, { n, meanlog, sdlog }, { conf: 0.95, interval: "upper", action: null });
    assert.ok(Math.abs(r.estimate - want) <= 4e-16 * want,
              `n = ${n}, meanlog ${meanlog}, sdlog ${sdlog}: ${r.estimate}, not ${want}`);
  }
  const large = S.landResult(m, { n: 1e6, meanlog: 1, sdlog: 37 }, { conf: 0.95, interval: "upper", action: null });
  assert.equal(large.estimate.toPrecision(11), "3.2022608756e+297");
  assert.deepEqual(large.notes, []);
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

test("the sentence of several groups counts those whose p-value shows the claim", () => {
  const of = (...ps) => ps.map((pValue) => ({ pValue }));
  assert.equal(S.groupsSentence(of(0.01, 0.2, NaN, 0.04, 0.06), 0.95, "below", 20),
               "At the 95% level the data show that the mean is below the action level 20 in 2 " +
               "of the 5 groups (those with a p-value below 0.05).");
  // At 75%, alpha = 0.25 exactly: a p-value of 0.25 is not below it, for one sample or many.
  assert.equal(S.pValueSentence(0.25, 0.75, "above", 3, 1e-300),
               "At the 75% level the data do not show that the mean is above the action level 3 " +
               "(p = 0.25, not below 0.25).");
  assert.equal(S.groupsSentence(of(0.25, 0.2499), 0.75, "above", 3),
               "At the 75% level the data show that the mean is above the action level 3 in 1 " +
               "of the 2 groups (those with a p-value below 0.25).");
  assert.equal(S.groupsSentence(of(0.1, 0.2), 0.9, "different from", 1.5),
               "At the 90% level the data do not show that the mean is different from the " +
               "action level 1.5 in any of the 2 groups (no p-value below 0.1).");
});

test("a limit beyond the method's reach is NaN and a note in words", () => {
  // Three measurements with an SD of the logs of 6: the upper limit at 0.999 is out of reach.
  const r = S.landResult(m, { n: 3, meanlog: 0, sdlog: 6 }, { conf: 0.999, interval: "upper", action: 2 });
  assert.ok(Number.isNaN(r.ucl));
  assert.equal(r.notes[0], `The upper limit ${cause("beyond_reach")} for n = 3 and an SD of ` +
               "the logs of 6 at confidence 0.999, so it is not given.");
});

test("a value the method does not resolve is NaN and a note naming that cause", () => {
  // A lower limit at 1 - 1e-9 needs the quantile at that level, above the 1 - 1e-7 the core
  // resolves, and so does the equal-tailed interval's; the UMPU p-value for n = 3 far out
  // has its region's far end within the sliver next to the end of the range that the core
  // leaves out.
  const tooExtreme = `${cause("level_beyond_resolution")} for n = 500 and an SD of the logs ` +
    "of 0.1 at confidence 0.999999999, so it is not given.";
  for (const interval of ["lower", "equal-tailed"]) {
    const r = S.landResult(m, { n: 500, meanlog: 1, sdlog: 0.1 }, { conf: 1 - 1e-9, interval, action: null });
    assert.ok(Number.isNaN(r.lcl), interval);
    assert.deepEqual(r.notes, [`The lower limit ${tooExtreme}`], interval);
  }
  const umpu = S.landResult(m, { n: 3, meanlog: 20.26, sdlog: 0.1 }, { conf: 0.95, interval: "umpu", action: 1 });
  assert.ok(Number.isNaN(umpu.pValue));
  assert.equal(umpu.sentence, undefined);
  assert.equal(umpu.notes.at(-1), `The p-value ${cause("far_end_unresolved")} for n = 3 and an ` +
               "SD of the logs of 0.1, so it is not given.");
});

test("an H its root cannot hold is NaN and a note naming that cause, the limit still given", () => {
  // With s sqrt(n - 1) = 5e9 the digits of the root of Land's equation hold the limit but
  // not H; near-equal measurements (s about 1e-15) have their H, 1.739 for ten of them.
  const huge = S.landResult(m, { n: 1e20, meanlog: 1, sdlog: 0.5 }, { conf: 0.95, interval: "upper", action: null });
  assert.ok(Number.isNaN(huge.h.upper));
  assert.ok(Math.abs(huge.ucl - Math.exp(1.125)) <= 1e-9 * huge.ucl);  // exp(ybar + s^2/2) in the limit
  assert.deepEqual(huge.notes, [`The H of the upper limit ${cause("root_digits_exhausted")} ` +
                   "for n = 100000000000000000000 and an SD of the logs of 0.5, so it is not given."]);
  const tiny = S.landResult(m, { n: 10, meanlog: 1, sdlog: 1e-15 }, { conf: 0.95, interval: "upper", action: null });
  assert.ok(Math.abs(tiny.h.upper - 1.7390436226514) <= 1e-9, `${tiny.h.upper}`);  // t_0.95(9) sqrt(9/10)
  assert.deepEqual(tiny.notes, []);
});

test("a value beyond the double range is shown, with a note of its cause", () => {
  // exp(709 + ...) exceeds the largest double: the upper limit and the estimate are +inf;
  // exp(-750 + ...) is below the smallest: the lower limit is 0; a mean of 1e-10 against
  // logs around 0 with an SD of 0.1 leaves a tail below the p-values' floor of 1e-300.
  const high = S.landResult(m, { n: 15, meanlog: 709, sdlog: 2 }, { conf: 0.95, interval: "upper", action: null });
  assert.equal(high.ucl, Infinity);
  assert.equal(high.estimate, Infinity);
  assert.deepEqual(high.notes, [`The upper limit ${cause("overflow")}.`,
                                `The estimate of the mean ${cause("overflow")}.`]);
  const low = S.landResult(m, { n: 15, meanlog: -750, sdlog: 2 }, { conf: 0.95, interval: "lower", action: null });
  assert.equal(low.lcl, 0);
  assert.deepEqual(low.notes, [`The lower limit ${cause("underflow")}.`,
                               `The estimate of the mean ${cause("underflow")}.`]);
  const tail = S.landResult(m, { n: 50, meanlog: 0, sdlog: 0.1 }, { conf: 0.95, interval: "lower", action: 1e-10 });
  assert.equal(tail.pValue, 0);
  assert.deepEqual(tail.notes, [`The p-value ${cause("tail_below_resolution")}.`]);
  assert.match(tail.sentence, /the data show that the mean is above the action level 1e-10 \(p < 1e-300, below 0\.05\)\.$/);
});

// The worked example of doc/non-detects.md: <1, <1, 0.7, 1.5, <3, 2, 4, 5, 8, <10. Its ROS
// by hand gives the completed logs' mean and SD; survival::survreg gives its censored fit.
const WORKED = { x: [1, 1, 0.7, 1.5, 3, 2, 4, 5, 8, 10],
                 censored: [true, true, false, false, true, false, false, false, false, true] };
const COMPLETED = { meanlog: 0.550572213783591, sdlog: 0.906938310580542 };
const SURVREG = { meanlog: 0.49886683954050526, sdlog: 1.0010601977001019 };

function censoredRun(x, censored, settings) {
  const summary = S.summarise(x, "measurements", "", censored);
  return S.landResult(m, summary, { conf: 0.95, interval: "upper", action: null, percentile: 0.95,
                                    method: "mle-bootstrap", ...settings });
}

test("non-detects: ROS-Land is Land's method on the sample completed by hand, the fit survreg's", () => {
  const r = censoredRun(WORKED.x, WORKED.censored, { method: "ros-land", action: 4 });
  const { meanlog, sdlog } = COMPLETED;
  assert.ok(Math.abs(r.ucl / m.lognormal_ucl(10, meanlog, sdlog, 0.95) - 1) < 1e-12, r.ucl);
  assert.ok(Math.abs(r.exposure.percentileUcl / m.percentile_ucl(10, meanlog, sdlog, 0.95, 0.95) - 1) < 1e-12);
  assert.ok(Math.abs(r.exposure.exceedanceUcl / m.exceedance_ucl(10, meanlog, sdlog, 4, 0.95) - 1) < 1e-12);
  assert.ok(Math.abs(r.meanlog / SURVREG.meanlog - 1) < 1e-12 && Math.abs(r.sdlog / SURVREG.sdlog - 1) < 1e-12);
  assert.ok(Math.abs(r.estimate / Math.exp(SURVREG.meanlog + SURVREG.sdlog ** 2 / 2) - 1) < 1e-12);
  assert.equal(r.censored.method, "ros_land");
  assert.equal(r.censored.nondetects, 4);
  // Land's test is that of complete samples: no p-value, and no EN 689 decision.
  assert.ok(Number.isNaN(r.pValue));
  assert.match(r.notes.join(" "), /with values below a detection limit there is no p-value/);
  assert.equal(r.exposure.en689.decision, "none");
  // Two-sided: the equal-tailed limits of the completed sample.
  const two = censoredRun(WORKED.x, WORKED.censored, { method: "ros-land", interval: "equal-tailed" });
  const exact = m.lognormal_interval_equal_tailed(10, meanlog, sdlog, 0.95);
  assert.ok(Math.abs(two.lcl / exact.lower - 1) < 1e-12 && Math.abs(two.ucl / exact.upper - 1) < 1e-12);
});

test("non-detects: the bootstrap by default, its Monte Carlo error, and the warning growing past half", () => {
  const r = censoredRun(WORKED.x, WORKED.censored, {});
  assert.equal(r.censored.method, "mle_bootstrap");
  assert.deepEqual([r.censored.replicates, r.censored.seed], [m.default_replicates, m.default_seed]);
  assert.ok(r.censored.mcError.upper > 0 && r.censored.mcError.upper < 0.2 * r.ucl);
  assert.equal(r.censored.warning, `The upper limit ${cause("censored_approximate")}.`);
  assert.equal(r.censored.mostly, false);
  // Half of them is not more than half; six of ten is.
  const x = [0.5, 0.5, 0.5, 1.2, 0.8, 2.6, 0.5, 3.1, 0.5, 1.7];
  const half = [true, true, true, false, false, false, true, false, true, false];
  assert.equal(censoredRun(x, half, { method: "ros-land" }).censored.mostly, false);
  const most = censoredRun(x, [true, true, true, false, true, false, true, false, true, false],
                           { method: "ros-land", interval: "equal-tailed" });
  assert.equal(most.censored.warning, `The interval ${cause("mostly_censored")}.`);
  assert.equal(most.censored.mostly, true);
  // Without non-detects the result is a complete sample's, as before.
  const flags = [false, false, false, false, false];
  const values = [3.2, 1.1, 7.5, 2.4, 0.9];
  assert.deepEqual(censoredRun(values, flags, { action: 3 }),
                   S.landResult(m, S.summarise(values, "m"), { conf: 0.95, interval: "upper",
                                                              action: 3, percentile: 0.95 }));
});
