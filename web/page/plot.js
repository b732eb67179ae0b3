// The page's two plots, drawn as SVG: a normal Q-Q plot of the logs and Land's H against s.
(function (root) {
  "use strict";

  const NS = "http://www.w3.org/2000/svg";
  const WIDTH = 440;
  const HEIGHT = 300;
  const MARGIN = { left: 56, right: 16, top: 14, bottom: 44 };

  function el(name, attrs, parent, text) {
    const node = document.createElementNS(NS, name);
    for (const [k, v] of Object.entries(attrs)) node.setAttribute(k, v);
    if (text !== undefined) node.textContent = text;
    if (parent) parent.appendChild(node);
    return node;
  }

  // Round tick values covering [lo, hi]: steps of 1, 2 or 5 times a power of ten, the one
  // that gives closest to `count` ticks.
  function ticks(lo, hi, count = 5) {
    const power = 10 ** Math.floor(Math.log10((hi - lo) / count));
    const steps = [1, 2, 5, 10].map((m) => m * power);
    const misses = steps.map((s) => Math.abs((hi - lo) / s - count));
    const step = steps[misses.indexOf(Math.min(...misses))];
    const out = [];
    for (let t = Math.ceil(lo / step) * step; t <= hi + step * 1e-9; t += step) {
      out.push(Math.abs(t) < step * 1e-9 ? 0 : t);
    }
    return out;
  }

  function padded([lo, hi]) {
    const span = hi - lo || Math.abs(hi) || 1;
    return [lo - 0.06 * span, hi + 0.06 * span];
  }

  function label(t) {
    return String(Number(t.toPrecision(6)));
  }

  // An empty plot with its axes; returns the SVG and the scales.
  function frame(container, { xLabel, yLabel, xDomain, yDomain, description }) {
    container.textContent = "";
    const svg = el("svg", { viewBox: `0 0 ${WIDTH} ${HEIGHT}`, role: "img",
                            "aria-label": description }, container);
    const [x0, x1] = xDomain;
    const [y0, y1] = yDomain;
    const left = MARGIN.left;
    const right = WIDTH - MARGIN.right;
    const top = MARGIN.top;
    const bottom = HEIGHT - MARGIN.bottom;
    const x = (v) => left + (v - x0) / (x1 - x0) * (right - left);
    const y = (v) => bottom - (v - y0) / (y1 - y0) * (bottom - top);
    el("rect", { x: left, y: top, width: right - left, height: bottom - top, class: "plot-area" }, svg);
    for (const t of ticks(x0, x1)) {
      el("line", { x1: x(t), x2: x(t), y1: top, y2: bottom, class: "grid" }, svg);
      el("text", { x: x(t), y: bottom + 16, class: "tick", "text-anchor": "middle" }, svg, label(t));
    }
    for (const t of ticks(y0, y1)) {
      el("line", { x1: left, x2: right, y1: y(t), y2: y(t), class: "grid" }, svg);
      el("text", { x: left - 6, y: y(t) + 4, class: "tick", "text-anchor": "end" }, svg, label(t));
    }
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

  function extent(values) {
    return [Math.min(...values), Math.max(...values)];
  }

  // Sorted logs against normal quantiles, with the line of the fitted normal, mean + SD z.
  function qqPlot(container, points, meanlog, sdlog) {
    const zs = points.map((p) => p.z);
    const ys = points.map((p) => p.y);
    const xDomain = padded(extent(zs));
    const yDomain = padded(extent(ys));  // the line is clipped to the plot
    const { svg, x, y } = frame(container, {
      xLabel: "normal quantile", yLabel: "log of measurement", xDomain, yDomain,
      description: `Normal Q-Q plot of the ${points.length} logs`,
    });
    el("line", { x1: x(xDomain[0]), y1: y(meanlog + sdlog * xDomain[0]), x2: x(xDomain[1]),
                 y2: y(meanlog + sdlog * xDomain[1]), class: "fit" }, svg);
    for (const p of points) el("circle", { cx: x(p.z), cy: y(p.y), r: 3.2, class: "point" }, svg);
  }

  // H against s for each side of the interval, with the sample's s and H marked.
  function hPlot(container, curve, sides, sMark, hMark, n) {
    const values = [];
    for (const point of curve) {
      for (const side of sides) if (Number.isFinite(point.h[side])) values.push(point.h[side]);
    }
    for (const side of sides) if (Number.isFinite(hMark[side])) values.push(hMark[side]);
    if (values.length === 0) {
      container.textContent = "Land's H is beyond the method's reach over this range.";
      return;
    }
    const xDomain = [0, curve[curve.length - 1].s];
    const { svg, x, y } = frame(container, {
      xLabel: "SD of the logs, s", yLabel: "Land's H", xDomain, yDomain: padded(extent(values)),
      description: `Land's H against s for n = ${n}, with the sample's s = ${label(sMark)} marked`,
    });
    for (const side of sides) {
      let d = "";
      let pen = "M";
      for (const point of curve) {
        const h = point.h[side];
        if (!Number.isFinite(h)) {  // beyond the method's reach: a gap in the curve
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
    el("line", { x1: x(sMark), x2: x(sMark), y1: y(padded(extent(values))[0]),
                 y2: y(padded(extent(values))[1]), class: "mark-line" }, svg);
  }

  root.VelbrookPlot = { qqPlot, hPlot, ticks };
})(this);
