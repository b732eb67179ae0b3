// Numbers and limits in words, as the results, the report and the page show them. No DOM
// and no module here: the page and its worker both load it.
(function (V) {
  "use strict";

  const { INTERVALS } = V;

  function formatNumber(x, digits = 7) {
    if (!Number.isFinite(x)) return String(x);
    return String(Number(x.toPrecision(digits)));
  }

  // A level written with the digits that tell it from 0 and 1 (0.999999 is not 1).
  function formatLevel(p) {
    const digits = p > 0.5 && p < 1 ? Math.min(17, Math.max(7, Math.ceil(-Math.log10(1 - p)) + 2)) : 7;
    return String(Number(p.toPrecision(digits)));
  }

  // A p-value; 0 is a tail below `floor`, the smallest p-value the core resolves.
  function formatP(p, floor) {
    if (p === 0) return `< ${floor}`;
    if (p < 1e-4) return p.toExponential(2);
    return formatNumber(p, 4);
  }

  function percent(level) {
    return `${formatNumber(level * 100, 10)}%`;
  }

  // The level and the side of the limits in words: "95% upper confidence limit for the
  // mean"; for several groups, "... limits for the means".
  function limitStatement(interval, conf, groups = 1) {
    const words = INTERVALS[interval].statement;
    return `${percent(conf)} ${groups > 1 ? words.replace(/(limit|interval) for the mean$/,
                                                          "$1s for the means") : words}`;
  }

  // A result as the results show it; a NaN has a note that says why it is not given.
  function formatResult(x, digits = 7) {
    return Number.isNaN(x) ? "not given" : formatNumber(x, digits);
  }

  // The limits of one result after its statement: "10.95848", or "7.009235 to 11.59302".
  function limitsText(result, interval) {
    const { sides } = INTERVALS[interval];
    return sides.map((side) => formatResult(side === "lower" ? result.lcl : result.ucl)).join(" to ");
  }

  V.format = { formatNumber, formatLevel, formatP, percent, limitStatement, formatResult, limitsText };
})(self.Velbrook = self.Velbrook || {});
