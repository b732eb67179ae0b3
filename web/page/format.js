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

  // A fraction as a percentage with four significant digits: 0.3343874 as 33.44%.
  function formatFraction(f) {
    return `${formatNumber(100 * f, 4)}%`;
  }

  // A percentage as an ordinal: 95 -> "95th", 1 -> "1st", 99.5 -> "99.5th", after rounding to
  // 12 digits, so that 100 * (1 - 0.79), 20.999999999999996, is the 21st (as the R and Python
  // packages name a percentile).
  function ordinal(percentage) {
    const rounded = Number(percentage.toPrecision(12));
    const text = formatNumber(rounded, 7);
    if (!Number.isInteger(rounded)) return `${text}th`;
    const last = rounded % 10;
    if ([11, 12, 13].includes(rounded % 100) || ![1, 2, 3].includes(last)) return `${text}th`;
    return text + ["st", "nd", "rd"][last - 1];
  }

  // "95th percentile" for the level 0.95.
  function percentileName(p) {
    return `${ordinal(100 * p)} percentile`;
  }

  V.format = { formatNumber, formatLevel, formatP, percent, limitStatement, formatResult,
               limitsText, formatFraction, ordinal, percentileName };
})(self.Velbrook = self.Velbrook || {});
