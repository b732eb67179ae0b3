// The page's two plots, drawn as SVG: a normal Q-Q plot of the logs (with a line at the
// action level) and Land's H against s, from the data the worker makes (plot-data.js). The axes' arithmetic needs no DOM, so the
// node tests load this file too.
(function (V) {
  "use strict";

  const { formatNumber } = V.format;
  const NS = "http://www.w3.org/2000/svg";
  const WIDTH = 440;
  const HEIGHT = 300;
  const MARGIN = { left: 56, right: 16, top: 14, bottom: 44 };
  // The left margin widens for long labels of the vertical axis (2.995735): room for the
  // axis's title, rotated at x = 14, and for the labels at about 6.5 units a character
  // (the 11 px ticks), 6 units from the axis.
  const TITLE_ROOM = 24;
  const TICK_CHAR = 6.5;
  const TICK_GAP = 6;

  function el(name, attrs, parent, text) {
    const node = document.createElementNS(NS, name);
    for (const [k, v] of Object.entries(attrs)) node.setAttribute(k, v);
    if (text !== undefined) node.textContent = text;
    if (parent) parent.appendChild(node);
    return node;
  }

  // The ticks' step is at least this fraction of the largest value on the axis, far above
  // the spacing of doubles there (2.2e-16 of it): each tick is then a distinct double, a
  // loop over them ends, and a label needs no more than 8 significant digits. An axis spans at
  // least MIN_RELATIVE_SPAN of its values, so that near-equal values (20, 20.00000000000001)
  // lie on a flat line with ticks of their own.
  const MIN_RELATIVE_STEP = 1e-6;
  const MIN_RELATIVE_SPAN = 5e-6;
  // The room left on each side of the data, as a fraction of their span.
  const PADDING = 0.06;

  // Round tick values covering [lo, hi]: steps of 1, 2 or 5 times a power of ten, the one
  // that gives closest to `count` ticks, each tick a whole multiple of the step; returns the
  // ticks and the step.
  function ticks(lo, hi, count = 5) {
    if (!(Number.isFinite(lo) && Number.isFinite(hi) && hi > lo)) return { values: [], step: NaN };
    const least = MIN_RELATIVE_STEP * Math.max(Math.abs(lo), Math.abs(hi));
    const power = 10 ** Math.floor(Math.log10(Math.max((hi - lo) / count, least)));
    const steps = [1, 2, 5, 10].map((m) => m * power).filter((s) => s >= least);
    const misses = steps.map((s) => Math.abs((hi - lo) / s - count));
    const step = steps[misses.indexOf(Math.min(...misses))];
    const out = [];
    for (let k = Math.ceil(lo / step); k * step <= hi + step * 1e-9; k++) out.push(k * step);
    return { values: out, step };
  }

  // [lo, hi] widened by PADDING on each side, and to MIN_RELATIVE_SPAN of its values.
  function padded([lo, hi]) {
    const span = Math.max(hi - lo, MIN_RELATIVE_SPAN * Math.max(Math.abs(lo), Math.abs(hi))) || 1;
    const middle = lo + (hi - lo) / 2;
    return [middle - (0.5 + PADDING) * span, middle + (0.5 + PADDING) * span];
  }

  // A tick's label, with the digits its step needs and no more (the multiple of a step of
  // 0.2 is written 0.6, not 0.6000000000000001).
  function label(t, step) {
    if (t === 0) return "0";
    const digits = Math.floor(Math.log10(Math.abs(t))) - Math.floor(Math.log10(step)) + 1;
    return String(Number(t.toPrecision(Math.min(17, Math.max(1, digits)))));
  }

  // The smallest and the largest of some numbers, in one pass: spreading a long array into
  // Math.min's arguments overflows the call stack (at about 125,000 in Chromium).
  function extent(values) {
    let lo = Infinity;
    let hi = -Infinity;
    for (const v of values) {
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    }
    return [lo, hi];
  }

  // An empty plot with its axes; returns the SVG and the scales.
  function frame(container, { xLabel, yLabel, xDomain, yDomain, description }) {
    container.textContent = "";
    const svg = el("svg", { viewBox: `0 0 ${WIDTH} ${HEIGHT}`, role: "img",
                            "aria-label": description }, container);
    const [x0, x1] = xDomain;
    const [y0, y1] = yDomain;
    const yTicks = ticks(y0, y1);
    const yLabels = yTicks.values.map((t) => label(t, yTicks.step));
    const longest = Math.max(0, ...yLabels.map((text) => text.length));
    const left = Math.max(MARGIN.left, TITLE_ROOM + TICK_CHAR * longest + TICK_GAP);
    const right = WIDTH - MARGIN.right;
    const top = MARGIN.top;
    const bottom = HEIGHT - MARGIN.bottom;
    const x = (v) => left + (v - x0) / (x1 - x0) * (right - left);
    const y = (v) => bottom - (v - y0) / (y1 - y0) * (bottom - top);
    el("rect", { x: left, y: top, width: right - left, height: bottom - top, class: "plot-area" }, svg);
    const xTicks = ticks(x0, x1);
    for (const t of xTicks.values) {
      el("line", { x1: x(t), x2: x(t), y1: top, y2: bottom, class: "grid" }, svg);
      el("text", { x: x(t), y: bottom + 16, class: "tick", "text-anchor": "middle" }, svg,
         label(t, xTicks.step));
    }
    yTicks.values.forEach((t, i) => {
      el("line", { x1: left, x2: right, y1: y(t), y2: y(t), class: "grid" }, svg);
      el("text", { x: left - TICK_GAP, y: y(t) + 4, class: "tick", "text-anchor": "end" }, svg,
         yLabels[i]);
    });
    el("text", { x: (left + right) / 2, y: HEIGHT - 8, class: "axis-label", "text-anchor": "middle" },
       svg, xLabel);
    el("text", { x: 14, y: (top + bottom) / 2, class: "axis-label", "text-anchor": "middle",
                 transform: `rotate(-90 14 ${(top + bottom) / 2})` }, svg, yLabel);
    const clip = `clip-${container.id}`;
    const defs = el("defs", {}, svg);
    el("rect", { x: left, y: top, width: right - left, height: bottom - top },
       el("clipPath", { id: clip }, defs));
    const inner = el("g", { "clip-path": `url(#${clip})` }, svg);
    return { svg: inner, x, y };
  }

  // Sorted logs against normal quantiles ({z, y, n}: the points the worker kept of the n),
  // with the line of the fitted normal, mean + SD z, and where an action level is given
  // (null otherwise) a level line at its logarithm: the fitted line crosses it at the normal
  // quantile of the fraction of the distribution below it. The vertical axis reaches the
  // level line, so that it shows however far from the data it lies.
  function qqPlot(container, points, meanlog, sdlog, action = null) {
    const level = action === null ? null : Math.log(action);
    const xDomain = padded(extent(points.z));
    const [lo, hi] = extent(points.y);
    const yDomain = padded(level === null ? [lo, hi] : [Math.min(lo, level), Math.max(hi, level)]);
    const { svg, x, y } = frame(container, {
      xLabel: "normal quantile", yLabel: "log of measurement", xDomain, yDomain,
      description: `Normal Q-Q plot of the ${points.n} logs` +
        (level === null ? "" : `, with a line at the action level ${formatNumber(action)}`),
    });
    el("line", { x1: x(xDomain[0]), y1: y(meanlog + sdlog * xDomain[0]), x2: x(xDomain[1]),
                 y2: y(meanlog + sdlog * xDomain[1]), class: "fit" }, svg);
    if (level !== null) {
      el("line", { x1: x(xDomain[0]), x2: x(xDomain[1]), y1: y(level), y2: y(level),
                   class: "action-line" }, svg);
      // The label sits above the line, or below it where the line runs along the top.
      const above = y(level) - y(yDomain[1]) > 18;
      el("text", { x: x(xDomain[0]) + 6, y: y(level) + (above ? -5 : 13), class: "tick action-label",
                   "text-anchor": "start" }, svg, `action level ${formatNumber(action)}`);
    }
    for (let i = 0; i < points.z.length; i++) {
      el("circle", { cx: x(points.z[i]), cy: y(points.y[i]), r: 3.2, class: "point" }, svg);
    }
  }

  // H against s for each side of the interval, with the sample's s and H marked.
  function hPlot(container, curve, sides, sMark, hMark, n) {
    const values = [];
    for (const point of curve) {
      for (const side of sides) if (Number.isFinite(point.h[side])) values.push(point.h[side]);
    }
    for (const side of sides) if (Number.isFinite(hMark[side])) values.push(hMark[side]);
    if (values.length === 0) {
      container.textContent = "Land's H is not given anywhere over this range.";
      return;
    }
    const xDomain = [0, curve[curve.length - 1].s];
    const yDomain = padded(extent(values));
    const { svg, x, y } = frame(container, {
      xLabel: "SD of the logs, s", yLabel: "Land's H", xDomain, yDomain,
      description: `Land's H against s for n = ${n}, with the sample's s = ${formatNumber(sMark, 6)} marked`,
    });
    for (const side of sides) {
      let d = "";
      let pen = "M";
      for (const point of curve) {
        const h = point.h[side];
        if (!Number.isFinite(h)) {  // not given: a gap in the curve
          pen = "M";
          continue;
        }
        d += `${pen}${x(point.s).toFixed(2)},${y(h).toFixed(2)}`;
        pen = "L";
      }
      el("path", { d, class: `curve curve-${side}` }, svg);
      const last = [...curve].reverse().find((point) => Number.isFinite(point.h[side]));
      if (sides.length === 2 && last) {  // name the two curves at their right ends
        el("text", { x: x(last.s) - 4, y: y(last.h[side]) + (side === "upper" ? 14 : -6),
                     class: "tick", "text-anchor": "end" }, svg, `${side} limit`);
      }
      if (Number.isFinite(hMark[side])) {
        el("circle", { cx: x(sMark), cy: y(hMark[side]), r: 5, class: "mark" }, svg);
      }
    }
    el("line", { x1: x(sMark), x2: x(sMark), y1: y(yDomain[0]), y2: y(yDomain[1]),
                 class: "mark-line" }, svg);
  }

  V.plot = { qqPlot, hPlot, ticks, padded, label, extent };
})(self.Velbrook = self.Velbrook || {});
