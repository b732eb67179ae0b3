// The data of the page's two plots, made in the worker: the points of a normal Q-Q plot of
// the logs, no more of them than the plot can tell apart, and Land's H against s. No DOM.
(function (V) {
  "use strict";

  const { landH } = V.statistics;

  // A point of the Q-Q plot is drawn only where it lies at least this fraction of an axis
  // from the last one drawn: far below a pixel of the plot (440 px wide), so the picture is
  // the same, and at most about 2 / QQ_RESOLUTION points reach the page however large the
  // sample, since the sorted points climb in both coordinates.
  const QQ_RESOLUTION = 1e-3;

  // The standard normal quantile (Wichura's AS 241, good to about 1e-16), for the Q-Q plot.
  function qnorm(p) {
    const q = p - 0.5;
    if (Math.abs(q) <= 0.425) {
      const r = 0.180625 - q * q;
      return q * (((((((r * 2509.0809287301226727 + 33430.575583588128105) * r +
        67265.770927008700853) * r + 45921.953931549871457) * r + 13731.693765509461125) * r +
        1971.5909503065514427) * r + 133.14166789178437745) * r + 3.387132872796366608) /
        (((((((r * 5226.495278852545925 + 28729.085735721942674) * r +
        39307.89580009271061) * r + 21213.794301586595867) * r + 5394.1960214247511077) * r +
        687.1870074920579083) * r + 42.313330701600911252) * r + 1);
    }
    let r = Math.sqrt(-Math.log(q < 0 ? p : 1 - p));
    let z;
    if (r <= 5) {
      r -= 1.6;
      z = (((((((r * 7.7454501427834140764e-4 + 0.0227238449892691845833) * r +
        0.24178072517745061177) * r + 1.27045825245236838258) * r + 3.64784832476320460504) * r +
        5.7694972214606914055) * r + 4.6303378461565452959) * r + 1.42343711074968357734) /
        (((((((r * 1.05075007164441684324e-9 + 5.475938084995344946e-4) * r +
        0.0151986665636164571966) * r + 0.14810397642748007459) * r + 0.68976733498510000455) * r +
        1.6763848301838038494) * r + 2.05319162663775882187) * r + 1);
    } else {
      r -= 5;
      z = (((((((r * 2.01033439929228813265e-7 + 2.71155556874348757815e-5) * r +
        0.0012426609473880784386) * r + 0.026532189526576123093) * r + 0.29656057182850489123) * r +
        1.7848265399172913358) * r + 5.4637849111641143699) * r + 6.6579046435011037772) /
        (((((((r * 2.04426310338993978564e-15 + 1.4215117583164458887e-7) * r +
        1.8463183175100546818e-5) * r + 7.868691311456132591e-4) * r + 0.0148753612908506148525) * r +
        0.13692988092273580531) * r + 0.59983220655588793769) * r + 1);
    }
    return q < 0 ? -z : z;
  }

  // The points of a normal Q-Q plot of the logs, {z, y} as two Float64Arrays (a message
  // copies them whole, not point by point): R's ppoints() positions against the sorted
  // logs, the first among them and each other one only where it moves QQ_RESOLUTION of an
  // axis from the last point kept. The last is always kept too: the normal quantiles of
  // the two largest lie a fifth of a unit or more apart, whatever n, far beyond a
  // thousandth of the axis.
  function qqPoints(logs) {
    const n = logs.length;
    const a = n <= 10 ? 3 / 8 : 1 / 2;
    const sorted = Float64Array.from(logs).sort();
    const position = (i) => qnorm((i + 1 - a) / (n + 1 - 2 * a));
    const zStep = (position(n - 1) - position(0)) * QQ_RESOLUTION;
    const yStep = (sorted[n - 1] - sorted[0]) * QQ_RESOLUTION;
    const z = [];
    const y = [];
    for (let i = 0; i < n; i++) {
      const zi = position(i);
      const k = z.length - 1;
      if (k < 0 || zi - z[k] >= zStep || sorted[i] - y[k] >= yStep) {
        z.push(zi);
        y.push(sorted[i]);
      }
    }
    return { z: Float64Array.from(z), y: Float64Array.from(y), n };
  }

  // Land's H against s for the sample's n, on a grid up to about twice the sample's s.
  function hCurve(m, interval, n, conf, sMark, points = 48) {
    const sMax = Math.min(8, Math.max(1, 2 * sMark));
    const curve = [];
    for (let i = 1; i <= points; i++) {
      const s = sMax * i / points;
      curve.push({ s, h: landH(m, interval, n, s, conf) });
    }
    return curve;
  }

  V.plotData = { QQ_RESOLUTION, qnorm, qqPoints, hCurve };
})(self.Velbrook = self.Velbrook || {});
