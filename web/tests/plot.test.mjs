// The plots' data and axes (web/page/plot-data.js and plot.js) under node: the normal
// quantiles and the Q-Q points, thinned to what a plot can show and faithful to within that,
// and ticks that end and read apart whatever the axis, near-equal values included.
import assert from "node:assert/strict";
import test from "node:test";

import { pageScripts, WORKER_SCRIPTS } from "./helpers.mjs";

const V = pageScripts(...WORKER_SCRIPTS, "plot.js");
const { qnorm, qqPoints } = V.plotData;
const { ticks, padded, label, extent } = V.plot;

test("Q-Q points: R's ppoints positions against the sorted logs", () => {
  const qq = qqPoints([3, 1, 2]);
  assert.deepEqual([...qq.y], [1, 2, 3]);
  assert.equal(qq.z[1], 0);
  assert.equal(qq.z[0], -qq.z[2]);
  assert.equal(qq.z[2], qnorm(2.625 / 3.25));  // (3 - 3/8) / (3 + 1/4)
  assert.ok(Math.abs(qnorm(0.975) - 1.959963984540054) < 1e-15);
  assert.ok(Math.abs(qnorm(1e-10) + 6.361340902404056) < 1e-14);
  // A sample of 15 keeps all its points.
  assert.equal(qqPoints([8.12, 7.32, 4.82, 6.52, 7.8, 11.89, 12.94, 7.51, 18.14, 4.09, 5.7,
                         15.57, 6.68, 8.15, 5.56].map(Math.log)).z.length, 15);
});

// A large sample reaches the page as the points a plot can tell apart: each point left out
// lies within a thousandth of an axis (under half a pixel of the 440 px plot) of one that
// is drawn, the ends always drawn. The reference positions are computed here from their
// definition.
test("Q-Q points of 200,000 logs: a few thousand, each left out within a thousandth of an axis of one drawn", () => {
  const n = 200000;
  const logs = Array.from({ length: n }, (_, i) => 2 + 1.5 * qnorm(((i * 7919) % n + 0.5) / n)
                                                  + (i % 3 === 0 ? 1e-9 * i : 0));
  const qq = qqPoints(logs);
  assert.equal(qq.n, n);
  assert.ok(qq.z.length <= 2002, `${qq.z.length} points`);
  const sorted = [...logs].sort((a, b) => a - b);
  const z = (i) => qnorm((i + 0.5) / n);
  const zTol = (z(n - 1) - z(0)) * 1e-3;
  const yTol = (sorted[n - 1] - sorted[0]) * 1e-3;
  assert.deepEqual([qq.z[0], qq.y[0], qq.z.at(-1), qq.y.at(-1)], [z(0), sorted[0], z(n - 1), sorted[n - 1]]);
  let k = 0;
  for (let i = 0; i < n; i++) {
    if (k + 1 < qq.z.length && qq.z[k + 1] <= z(i)) k++;
    assert.ok(Math.abs(z(i) - qq.z[k]) < zTol && Math.abs(sorted[i] - qq.y[k]) < yTol,
              `point ${i} is not near the point drawn before it`);
  }
  // The extent of a long array, which Math.min(...values) cannot take.
  assert.deepEqual(extent(logs), [sorted[0], sorted[n - 1]]);
});

// For each axis: the ticks are whole multiples of the step, distinct, within the axis and a
// handful of them, the step at least a millionth of the axis's largest value; their labels
// read apart, with no more digits than the step needs.
test("ticks end and read apart, from ordinary axes to near-equal values", () => {
  const near = [20, 20.00000000000001, 20.00000000000002].map(Math.log);
  const axes = [
    [[0, 1], ["0", "0.2", "0.4", "0.6", "0.8", "1"]],
    [[-2.1, 2.1], ["-2", "-1", "0", "1", "2"]],
    [[1.41, 2.89], ["1.5", "2", "2.5"]],
    [[0, 1234], ["0", "200", "400", "600", "800", "1000", "1200"]],
    [[1e-7, 3e-7], ["1e-7", "1.5e-7", "2e-7", "2.5e-7", "3e-7"]],
    [[1, 1.000004], ["1", "1.000002", "1.000004"]],
    [padded(extent(near)), null],
    [padded([20, 20]), null],
    [padded([2.9957322735539909, 2.9957322735539913]), null],
  ];
  for (const [[lo, hi], want] of axes) {
    const { values, step } = ticks(lo, hi);
    const labels = values.map((t) => label(t, step));
    const where = `axis ${lo} to ${hi}: ${labels}`;
    if (want) assert.deepEqual(labels, want, where);
    assert.ok(values.length >= 2 && values.length <= 11, where);
    assert.ok(step >= 1e-6 * Math.max(Math.abs(lo), Math.abs(hi)), `${where}: step ${step}`);
    assert.equal(new Set(labels).size, labels.length, where);
    for (const t of values) {
      assert.ok(t >= lo && t <= hi + step * 1e-9, where);
      assert.ok(Math.abs(t / step - Math.round(t / step)) < 1e-6, where);
    }
    assert.ok(labels.every((l) => l.replace(/^-|\.|e.*$/g, "").replace(/^0+/, "").length <= 8), where);
  }
  // An axis narrower than its values can tell apart has at most one tick, and is left
  // alone; an empty or non-finite one has none.
  assert.ok(ticks(20, 20 + 3.5e-15).values.length <= 1);
  for (const [lo, hi] of [[1, 1], [2, 1], [NaN, 1], [0, Infinity]]) {
    assert.deepEqual(ticks(lo, hi).values, [], `${lo} to ${hi}`);
  }
});
