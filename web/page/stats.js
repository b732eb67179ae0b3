// The calculator's statistics: reading the user's numbers, the log-scale summaries, the
// minimum-variance unbiased estimate, Land's limits and exact test through the WebAssembly
// module, and the text report and CSV of a result. No DOM here: the page's worker runs it,
// and the node tests load it with require().
(function (root, factory) {
  const api = factory();
  if (typeof module === "object" && module.exports) {
    module.exports = api;
  } else {
    root.VelbrookStats = api;
  }
})(typeof self !== "undefined" ? self : this, function () {
  "use strict";

  // A problem with what the user typed: the message names the line or the value, and field
  // is the id of the control it belongs beside.
  class InputError extends Error {
    constructor(field, message) {
      super(message);
      this.field = field;
    }
  }

  const NUMBER = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

  // A decimal number as people type it (no hexadecimal, no "Infinity"), or NaN.
  function parseNumber(token, decimalComma) {
    const text = decimalComma ? token.replace(",", ".") : token;
    return NUMBER.test(text) ? Number(text) : NaN;
  }

  // A comma is a decimal mark only where no comma separates values: there is no point in
  // any value, every comma sits between two digits and no value holds two of them.
  function usesDecimalComma(tokens) {
    let commas = false;
    for (const t of tokens) {
      if (t.includes(".")) return false;
      const count = t.split(",").length - 1;
      if (count > 1 || (count === 1 && !/\d,\d/.test(t))) return false;
      commas = commas || count === 1;
    }
    return commas;
  }

  // A value below a detection limit as laboratories write it: "<0.5", "< 0.5", "<=0.5".
  function isNonDetect(token) {
    return token.startsWith("<");
  }

  // Checks one measurement and returns it: a number, finite and positive. `where` names the
  // value for the messages: its position among the measurements (counted from 1, as R
  // counts x[9]) and its line, or the line of a CSV row.
  function measurement(token, value, where, field) {
    if (isNonDetect(token)) {
      throw new InputError(field, `${where}: '${token}' is a value below a detection limit; ` +
        "non-detects are not yet supported, so remove it or give a measured value");
    }
    if (Number.isNaN(value)) {
      throw new InputError(field, `${where}: '${token}' is not a number (to leave out ` +
        "the entries that are not numbers, tick the box below the data)");
    }
    if (!Number.isFinite(value)) {
      throw new InputError(field, `${where}: '${token}' is too large to be a measurement`);
    }
    if (!(value > 0)) {
      throw new InputError(field, `all measurements must be positive: ${where} is ${token}`);
    }
    return value;
  }

  // An entry that is not a number, and not a value below a detection limit: what the omit
  // choice leaves out, as R's na.rm and Python's nan_policy="omit" leave out missing values.
  function omittable(token, value) {
    return Number.isNaN(value) && !isNonDetect(token);
  }

  // The measurements pasted into the text area: one a line, or separated by commas, tabs,
  // spaces or semicolons; blank lines and empty cells are passed over. A "<" standing alone
  // goes with the value after it ("< 0.5"). With `omit`, entries that are not numbers are
  // left out and listed in `omitted`, each with its position and line.
  function parseMeasurements(text, field = "measurements", omit = false) {
    const cells = [];
    text.split(/\r\n|\r|\n/).forEach((content, i) => {
      const tokens = content.split(/[\s;]+/).filter((token) => token !== "");
      for (let k = 0; k < tokens.length; k++) {
        const joined = /^<=?$/.test(tokens[k]) && k + 1 < tokens.length;
        cells.push({ token: joined ? `${tokens[k]} ${tokens[++k]}` : tokens[k], line: i + 1 });
      }
    });
    const decimalComma = usesDecimalComma(cells.map((c) => c.token));
    const values = [];
    const lines = [];
    const omitted = [];
    let index = 0;
    for (const { token, line } of cells) {
      const parts = decimalComma || isNonDetect(token) ? [token] : token.split(",");
      for (const part of parts) {
        if (part === "") continue;
        index++;
        const value = parseNumber(part, decimalComma);
        if (omit && omittable(part, value)) {
          omitted.push({ token: part, index, line });
          continue;
        }
        values.push(measurement(part, value, `measurement ${index} (line ${line})`, field));
        lines.push(line);
      }
    }
    return { values, lines, decimalComma, omitted };
  }

  // Exact sum of doubles (Shewchuk's partials, as Python's math.fsum), so that the mean of
  // the logs is the correctly rounded sum divided by n, whatever their order.
  function fsum(values) {
    const partials = [];
    for (let x of values) {
      let i = 0;
      for (let y of partials) {
        if (Math.abs(x) < Math.abs(y)) [x, y] = [y, x];
        const hi = x + y;
        const lo = y - (hi - x);
        if (lo !== 0) partials[i++] = lo;
        x = hi;
      }
      partials.length = i;
      partials.push(x);
    }
    let hi = 0;
    let n = partials.length;
    if (n > 0) {
      hi = partials[--n];
      let lo = 0;
      while (n > 0) {
        const x = hi;
        const y = partials[--n];
        hi = x + y;
        const yr = hi - x;
        lo = y - yr;
        if (lo !== 0) break;
      }
      // Round half to even across the remaining partials, as fsum does.
      if (n > 0 && ((lo < 0 && partials[n - 1] < 0) || (lo > 0 && partials[n - 1] > 0))) {
        const y = lo * 2;
        const x = hi + y;
        if (y === x - hi) hi = x;
      }
    }
    return hi;
  }

  // n, the mean and the standard deviation of the logarithms of a sample, with the messages
  // of a sample too small or without spread. `where` says which sample, for the messages.
  function summarise(values, field, where = "") {
    const n = values.length;
    if (n < 3) {
      throw new InputError(field, `${where}at least 3 measurements are needed; ` +
        `${n === 0 ? "none were" : n === 1 ? "only 1 was" : `only ${n} were`} given`);
    }
    if (values.every((v) => v === values[0])) {
      throw new InputError(field, `${where}all ${n} measurements are equal, so the SD of ` +
        "their logarithms is 0: Land's method needs some spread");
    }
    const logs = values.map(Math.log);
    const meanlog = fsum(logs) / n;
    const sdlog = Math.sqrt(fsum(logs.map((y) => (y - meanlog) * (y - meanlog))) / (n - 1));
    if (!(sdlog > 0)) {  // distinct values so close that their logarithms are equal
      throw new InputError(field, `${where}the logarithms of the measurements are all equal: ` +
        "Land's method needs some spread");
    }
    return { n, meanlog, sdlog, logs };
  }

  // ---------------------------------------------------------------------------------------
  // CSV files: a header row, then one measurement a row with its group.

  // The records of a CSV text (RFC 4180 quoting), each with the line it starts on. The
  // delimiter is the header's: a semicolon or a tab if it holds one (spreadsheets that
  // write a decimal comma use them), else a comma.
  function parseCsv(text) {
    const firstLine = text.split(/\r\n|\r|\n/, 1)[0];
    const delimiter = firstLine.includes(";") ? ";" : firstLine.includes("\t") ? "\t" : ",";
    const records = [];
    let record = [];
    let cell = "";
    let quoted = false;
    let line = 1;
    let start = 1;
    for (let i = 0; i < text.length; i++) {
      const c = text[i];
      if (quoted) {
        if (c === '"' && text[i + 1] === '"') {
          cell += '"';
          i++;
        } else if (c === '"') {
          quoted = false;
        } else {
          if (c === "\n") line++;
          cell += c;
        }
      } else if (c === '"' && cell === "") {
        quoted = true;
      } else if (c === delimiter) {
        record.push(cell);
        cell = "";
      } else if (c === "\n" || c === "\r") {
        if (c === "\r" && text[i + 1] === "\n") i++;
        record.push(cell);
        records.push({ cells: record, line: start });
        record = [];
        cell = "";
        line++;
        start = line;
      } else {
        cell += c;
      }
    }
    if (cell !== "" || record.length > 0) {
      record.push(cell);
      records.push({ cells: record, line: start });
    }
    const rows = records.filter((r) => r.cells.some((c) => c.trim() !== ""));
    return { delimiter, rows };
  }

  // The header of a CSV text and the columns to propose: the first column whose cells are
  // not all numbers holds the groups, the first other column whose cells are numbers holds
  // the values.
  function csvColumns(text) {
    const { delimiter, rows } = parseCsv(text);
    if (rows.length === 0) return { header: [], group: -1, value: -1 };
    const header = rows[0].cells.map((c) => c.trim());
    const decimalComma = delimiter !== ",";
    const numeric = header.map((_, j) =>
      rows.length > 1 && rows.slice(1).every((r) => {
        const cell = (r.cells[j] || "").trim();
        return cell !== "" && !Number.isNaN(parseNumber(cell, decimalComma && !cell.includes(".")));
      }));
    const group = numeric.findIndex((isNumber) => !isNumber);
    const value = numeric.findIndex((isNumber, j) => isNumber && j !== group);
    return { header, group, value };
  }

  // The groups of a CSV text, in the order they first appear, each with its measurements.
  // groupColumn is -1 for a file without groups. With `omit`, rows whose value is empty or
  // not a number are left out and listed in `omitted`, each with its line.
  function groupsFromCsv(text, groupColumn, valueColumn, field = "csv-text", omit = false) {
    const { delimiter, rows } = parseCsv(text);
    if (rows.length < 2) {
      throw new InputError(field, "the CSV needs a header row and at least one row of data");
    }
    const header = rows[0].cells.map((c) => c.trim());
    if (!(valueColumn >= 0 && valueColumn < header.length)) {
      throw new InputError(field, "choose the column that holds the measurements");
    }
    const groups = new Map();
    const omitted = [];
    for (const { cells, line } of rows.slice(1)) {
      const token = (cells[valueColumn] || "").trim();
      const decimalComma = delimiter !== "," && !token.includes(".");
      const parsed = parseNumber(token, decimalComma);
      if (omit && (token === "" || omittable(token, parsed))) {
        omitted.push({ token, line });
        continue;
      }
      if (token === "") {
        throw new InputError(field, `line ${line}: there is no value in the column '${header[valueColumn]}'`);
      }
      const value = measurement(token, parsed, `line ${line}`, field);
      const name = groupColumn >= 0 ? (cells[groupColumn] || "").trim() : header[valueColumn];
      if (!groups.has(name)) groups.set(name, { name, values: [], firstLine: line });
      groups.get(name).values.push(value);
    }
    return { groups: [...groups.values()], omitted };
  }

  // ---------------------------------------------------------------------------------------
  // Summaries typed in

  function parseField(text, field, label) {
    const token = String(text).trim();
    const value = parseNumber(token, !token.includes("."));
    if (token === "" || Number.isNaN(value)) {
      throw new InputError(field, token === "" ? `${label} is needed` : `${label}: '${token}' is not a number`);
    }
    return value;
  }

  // {n, meanlog, sdlog} from typed summaries: the log scale, or the geometric mean and SD.
  function parseSummaries(form) {
    const n = parseField(form.n, "summary-n", "n");
    if (!(n >= 3 && Number.isInteger(n))) {
      throw new InputError("summary-n", "n must be a whole number of at least 3");
    }
    if (form.scale === "geometric") {
      const gm = parseField(form.gm, "summary-gm", "the geometric mean");
      if (!(gm > 0 && Number.isFinite(gm))) {
        throw new InputError("summary-gm", "the geometric mean must be a positive number");
      }
      const gsd = parseField(form.gsd, "summary-gsd", "the geometric SD");
      if (!(gsd > 1 && Number.isFinite(gsd))) {
        throw new InputError("summary-gsd", "the geometric SD must be a number greater than 1");
      }
      return { n, meanlog: Math.log(gm), sdlog: Math.log(gsd) };
    }
    const meanlog = parseField(form.meanlog, "summary-meanlog", "the mean of the logs");
    if (!Number.isFinite(meanlog)) {
      throw new InputError("summary-meanlog", "the mean of the logs must be a finite number");
    }
    const sdlog = parseField(form.sdlog, "summary-sdlog", "the SD of the logs");
    if (!(sdlog > 0 && Number.isFinite(sdlog))) {
      throw new InputError("summary-sdlog", "the SD of the logs must be a positive number");
    }
    return { n, meanlog, sdlog };
  }

  // A level strictly between 0 and 1, typed as 0.95 or as 95%.
  function parseLevel(text, field, label) {
    const token = String(text).trim();
    const percent = token.endsWith("%");
    const value = parseField(percent ? token.slice(0, -1) : token, field, label);
    const level = percent ? value / 100 : value;
    if (!(level > 0 && level < 1)) {
      throw new InputError(field, `${label} must lie strictly between 0 and 1 (or 0% and 100%)`);
    }
    return level;
  }

  function parsePositive(text, field, label) {
    const value = parseField(text, field, label);
    if (!(value > 0 && Number.isFinite(value))) {
      throw new InputError(field, `${label} must be a positive number`);
    }
    return value;
  }

  // ---------------------------------------------------------------------------------------
  // The statistics

  // Finney's g: exp(ybar) g_n(s^2/2) is the minimum-variance unbiased estimate of the
  // lognormal mean. g_n(t) = 0F1(; (n - 1)/2; (n - 1)^2 t / (2n)), summed term by term;
  // each term is the last times (n - 1)^2 t / (n k (n + 2k - 3)), so the terms stay
  // positive and the series converges like that of exp. The R package's sum, in its order.
  function finneyG(n, t) {
    let total = 1;
    let term = 1;
    for (let k = 1; k <= 1000; k++) {
      term = term * (n - 1) ** 2 * t / (n * k * (n + 2 * k - 3));
      total = total + term;
      if (term <= 1e-17 * total) break;
    }
    return total;
  }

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

  // The points of a normal Q-Q plot of the logs: R's ppoints() positions, sorted logs.
  function qqPoints(logs) {
    const n = logs.length;
    const a = n <= 10 ? 3 / 8 : 1 / 2;
    const sorted = [...logs].sort((x, y) => x - y);
    return sorted.map((y, i) => ({ z: qnorm((i + 1 - a) / (n + 1 - 2 * a)), y }));
  }

  // The choices of interval: which limits, which H and which test.
  // `statement` says what the limits are, after the level: the headline of the results
  // and the report read "95% upper confidence limit for the mean: 10.95848".
  const INTERVALS = {
    upper: { label: "upper confidence limit", sides: ["upper"], test: "lognormal_pvalue_less",
             alternative: "less", claim: "below",
             statement: "upper confidence limit for the mean" },
    lower: { label: "lower confidence limit", sides: ["lower"], test: "lognormal_pvalue_greater",
             alternative: "greater", claim: "above",
             statement: "lower confidence limit for the mean" },
    "equal-tailed": { label: "two-sided interval, equal tails", sides: ["lower", "upper"],
                      test: "lognormal_pvalue_two_sided", alternative: "two-sided",
                      claim: "different from",
                      statement: "equal-tailed two-sided confidence interval for the mean" },
    umpu: { label: "two-sided interval, unbiased (UMPU)", sides: ["lower", "upper"],
            test: "lognormal_pvalue_umpu", alternative: "two-sided", claim: "different from",
            statement: "UMPU (unbiased) two-sided confidence interval for the mean" },
  };

  // Land's H of each limit, {lower, upper} (a one-sided choice has one of them): the limit
  // is exp(ybar + s^2/2 + s H / sqrt(n - 1)). The native H(n, s, p) gives the limit below
  // which the mean lies with probability p, so the upper limit at conf takes p = 1 - conf.
  function landH(m, interval, n, s, conf) {
    switch (interval) {
      case "upper": return { upper: m.H(n, s, 1 - conf) };
      case "lower": return { lower: m.H(n, s, conf) };
      case "equal-tailed": return m.H_two_sided_equal_tailed(n, s, conf);
      default: return m.H_two_sided_umpu(n, s, conf);
    }
  }

  function limits(m, interval, n, ybar, s, conf) {
    switch (interval) {
      case "upper": return { upper: m.lognormal_ucl(n, ybar, s, conf) };
      case "lower": return { lower: m.lognormal_lcl(n, ybar, s, conf) };
      case "equal-tailed": return m.lognormal_interval_equal_tailed(n, ybar, s, conf);
      default: return m.lognormal_interval_umpu(n, ybar, s, conf);
    }
  }

  // A level written with the digits that tell it from 0 and 1 (0.999999 is not 1).
  function formatLevel(p) {
    const digits = p > 0.5 && p < 1 ? Math.min(17, Math.max(7, Math.ceil(-Math.log10(1 - p)) + 2)) : 7;
    return String(Number(p.toPrecision(digits)));
  }

  function formatNumber(x, digits = 7) {
    if (!Number.isFinite(x)) return String(x);
    return String(Number(x.toPrecision(digits)));
  }

  function formatP(p) {
    if (p === 0) return "< 1e-300";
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

  // A limit as the results show it, or why there is none.
  function formatLimit(x) {
    return Number.isNaN(x) ? "beyond the method's reach" : formatNumber(x, 7);
  }

  // The limits of one result after its statement: "10.95848", or "7.009235 to 11.59302".
  function limitsText(result, interval) {
    const { sides } = INTERVALS[interval];
    return sides.map((side) => formatLimit(side === "lower" ? result.lcl : result.ucl)).join(" to ");
  }

  const MAX_RESOLVED_LEVEL = 1 - 1e-7;

  // One sample's results. Where the method cannot reach a limit or the p-value, the value
  // is NaN and a note says so in words.
  function landResult(m, summary, settings) {
    const { n, meanlog, sdlog } = summary;
    const { conf, interval, action } = settings;
    const choice = INTERVALS[interval];
    const notes = [];
    const bounds = limits(m, interval, n, meanlog, sdlog, conf);
    const h = landH(m, interval, n, sdlog, conf);
    const level = choice.sides.length === 2 ? 1 - (1 - conf) / 2 : conf;
    for (const side of choice.sides) {
      if (Number.isNaN(bounds[side])) {
        // The core's quantiles are NaN above this level, where the distribution function,
        // accumulated up towards 1, no longer resolves the upper tail; a lower limit at
        // level q needs the quantile at q itself, an upper one that at 1 - q.
        const evaluated = side === "lower" ? level : 1 - level;
        const cause = interval !== "umpu" && evaluated > MAX_RESOLVED_LEVEL
          ? "at a level too extreme for the accuracy of Land's method"
          : "beyond the reach of Land's method";
        notes.push(`The ${side} limit is ${cause} for n = ${n} and ` +
          `an SD of the logs of ${formatNumber(sdlog, 6)} at ${interval === "umpu" ? "confidence" : "level"} ` +
          `${formatLevel(interval === "umpu" ? conf : level)}, so it is not given.`);
      }
    }
    const result = {
      n, meanlog, sdlog,
      estimate: Math.exp(meanlog) * finneyG(n, sdlog * sdlog / 2),
      h, lcl: bounds.lower, ucl: bounds.upper, notes,
    };
    if (action !== null) {
      const p = m[choice.test](n, meanlog, sdlog, action);
      result.pValue = p;
      if (Number.isNaN(p)) {
        // Only the UMPU p-value is NaN for valid summaries: where its region's far end lies
        // too near an end of the range to hold its tail.
        const cause = interval === "umpu" ? "at a level too extreme for the accuracy of"
          : "beyond the reach of";
        notes.push(`The p-value is ${cause} Land's method for n = ${n} and an SD ` +
          `of the logs of ${formatNumber(sdlog, 6)}, so it is not given.`);
      } else {
        result.sentence = pValueSentence(p, conf, choice.claim, action);
      }
    }
    return result;
  }

  // What the p-value means at the chosen level, in one sentence.
  function pValueSentence(p, conf, claim, action) {
    const alpha = 1 - conf;
    const shown = p === 0 ? "p < 1e-300" : `p = ${formatP(p)}`;
    const a = formatNumber(alpha, 10);
    if (p < alpha) {
      return `At the ${percent(conf)} level the data show that the mean is ${claim} the ` +
        `action level ${formatNumber(action)} (${shown}, below ${a}).`;
    }
    return `At the ${percent(conf)} level the data do not show that the mean is ${claim} ` +
      `the action level ${formatNumber(action)} (${shown}, not below ${a}).`;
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

  // ---------------------------------------------------------------------------------------
  // Report and CSV

  const CSV_COLUMNS = ["group", "n", "meanlog", "sdlog", "estimate", "h_lower", "h_upper",
                       "lcl", "ucl", "p_value"];

  function csvCell(x) {
    if (x === undefined || x === null) return "";
    if (typeof x === "number") return Number.isNaN(x) ? "NA" : String(x);
    const s = String(x);
    return /[",\n\r]/.test(s) ? `"${s.replace(/"/g, '""')}"` : s;
  }

  // The results as CSV, one row a group, numbers to their last digit; the settings go in
  // the columns after the results.
  function resultsCsv(run) {
    const head = [...CSV_COLUMNS, "interval", "conf_level", "action_level"];
    const lines = [head.join(",")];
    for (const g of run.groups) {
      const r = g.result;
      lines.push([g.name, r.n, r.meanlog, r.sdlog, r.estimate, r.h.lower, r.h.upper, r.lcl,
                  r.ucl, r.pValue, run.settings.interval, run.settings.conf,
                  run.settings.action === null ? undefined : run.settings.action]
        .map(csvCell).join(","));
    }
    return lines.join("\n") + "\n";
  }

  // A short text report: method, data, results and the version that computed them.
  function report(run, version) {
    const s = run.settings;
    const choice = INTERVALS[s.interval];
    const lines = [
      "Land's exact confidence limits for a lognormal mean",
      `Computed by Velbrook ${version} (WebAssembly build, in the browser)`,
      `Method: ${percent(s.conf)} ${choice.label}, Land's exact method`,
      `Data: ${run.source}`,
    ];
    for (const g of run.groups) {
      const r = g.result;
      if (run.groups.length > 1) lines.push("", `Group ${g.name}`);
      lines.push(`  n = ${r.n}, mean of logs = ${formatNumber(r.meanlog)}, SD of logs = ${formatNumber(r.sdlog)}`);
      lines.push(`  Estimate of the mean (minimum-variance unbiased): ${formatNumber(r.estimate)}`);
      const hs = choice.sides.length === 1 ? formatNumber(r.h[choice.sides[0]])
        : choice.sides.map((side) => `${side} ${formatNumber(r.h[side])}`).join(", ");
      lines.push(`  Land's H: ${hs}`);
      lines.push(`  ${limitStatement(s.interval, s.conf)}: ${limitsText(r, s.interval)}`);
      if (s.action !== null) {
        lines.push(`  Exact test against the action level ${formatNumber(s.action)}: ` +
          `p-value ${Number.isNaN(r.pValue) ? "not given" : formatP(r.pValue)}`);
        if (r.sentence) lines.push(`  ${r.sentence}`);
      }
      for (const note of r.notes) lines.push(`  ${note}`);
    }
    return lines.join("\n") + "\n";
  }

  return {
    InputError, parseNumber, parseMeasurements, parseCsv, csvColumns, groupsFromCsv,
    parseSummaries, parseLevel, parsePositive, fsum, summarise, finneyG, qnorm, qqPoints,
    INTERVALS, landH, landResult, pValueSentence, hCurve, resultsCsv, report, formatNumber,
    formatP, formatLevel, percent, limitStatement, formatLimit, limitsText,
  };
});
