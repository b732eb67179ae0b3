// Reading what the user typed: numbers as people write them, the pasted measurements, the
// typed summaries and the settings, each bad entry refused with a message that names it.
// No DOM and no module here: the page's worker runs it, and the node tests load it.
(function (V) {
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
  // One comma with one to three digits before it (not a lone 0) and exactly three after it:
  // "12,000" is twelve thousand with a thousands separator, or twelve with a decimal comma.
  // A thousands separator never follows a lone 0 and always has three digits after it, so
  // "0,125", "2,5" and "1234,567" hold decimal commas beyond doubt.
  const THOUSANDS_OR_DECIMAL = /^[+-]?[1-9]\d{0,2},\d{3}$/;
  // Thousands separators beyond doubt: several groups of three, or a decimal point after them.
  const THOUSANDS = /^[+-]?[1-9]\d{0,2}(,\d{3})+(\.\d*)?$/;

  // A decimal number as people type it (no hexadecimal, no "Infinity"), or NaN.
  function parseNumber(token, decimalComma) {
    const text = decimalComma ? token.replace(",", ".") : token;
    return NUMBER.test(text) ? Number(text) : NaN;
  }

  // A positive number written so small that it rounds to 0 in double precision (1e-400):
  // said as such, not as a number that is not positive.
  function roundsToZero(token, value) {
    return value === 0 && !token.startsWith("-") && /[1-9]/.test(token.split(/[eE]/)[0]);
  }

  // The message for a comma that may separate thousands or mark the decimals, naming both
  // readings so that the user can write the one meant.
  function ambiguousComma(token) {
    return `'${token}' could be ${token.replace(",", "")} (with a thousands separator) or ` +
      `${token.replace(",", ".")} (with a decimal comma)`;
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

  // A value below a detection limit as laboratories write it: "<0.5", "< 0.5", "<=0.5",
  // "ND<0.5" ("nd" in any case); the detection limit follows the sign.
  const NON_DETECT = /^(nd\s*)?<=?\s*/i;
  function isNonDetect(token) {
    return NON_DETECT.test(token);
  }

  // The detection limit of a non-detect, checked: a finite positive number.
  function detectionLimit(token, decimalComma, where, field) {
    const text = token.replace(NON_DETECT, "");
    const value = parseNumber(text, decimalComma);
    if (Number.isNaN(value)) {
      throw new InputError(field, `${where}: '${token}' has no detection limit that is a ` +
        "number: write a value below a detection limit as <0.5");
    }
    if (!(Number.isFinite(value) && value > 0) || roundsToZero(text, value)) {
      throw new InputError(field, `${where}: the detection limit of '${token}' must be a ` +
        "positive finite number");
    }
    return value;
  }

  // One entry as {value, censored}: a measurement, or the detection limit of a non-detect
  // (censored true).
  function reading(token, decimalComma, where, field) {
    if (isNonDetect(token)) {
      return { value: detectionLimit(token, decimalComma, where, field), censored: true };
    }
    return { value: measurement(token, parseNumber(token, decimalComma), where, field),
             censored: false };
  }

  // Checks one measurement and returns it: a number, finite and positive. `where` names the
  // value for the messages: its position among the measurements (counted from 1, as R
  // counts x[9]) and its line, or the line of a CSV row.
  function measurement(token, value, where, field) {
    if (Number.isNaN(value)) {
      throw new InputError(field, `${where}: '${token}' is not a number (to leave out ` +
        "the entries that are not numbers, tick the box below the data)");
    }
    if (!Number.isFinite(value)) {
      throw new InputError(field, `${where}: '${token}' is too large to be a measurement`);
    }
    if (roundsToZero(token, value)) {
      throw new InputError(field, `${where}: '${token}' is too small to be a measurement: ` +
        "it rounds to 0 in double precision");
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
  // spaces or semicolons; blank lines and empty cells are passed over. A non-detect ("<0.5",
  // "ND<0.5") gives its detection limit, flagged in `censored`; a "<" or an "ND" standing
  // alone goes with what follows it ("< 0.5", "ND < 0.5"). With `omit`, entries that are not
  // numbers are left out and listed in `omitted`, each with its position and line.
  // Decimal commas that could all be thousands separators ("1,000", "2,500") are refused:
  // the two readings differ a thousandfold.
  function parseMeasurements(text, field = "measurements", omit = false) {
    const cells = [];
    text.split(/\r\n|\r|\n/).forEach((content, i) => {
      const tokens = content.split(/[\s;]+/).filter((token) => token !== "");
      for (let k = 0; k < tokens.length; k++) {
        let token = tokens[k];
        if (/^nd$/i.test(token) && k + 1 < tokens.length && tokens[k + 1].startsWith("<")) {
          token = `${token}${tokens[++k]}`;
        }
        if (/^(nd)?<=?$/i.test(token) && k + 1 < tokens.length) token = `${token} ${tokens[++k]}`;
        cells.push({ token, line: i + 1 });
      }
    });
    const decimalComma = usesDecimalComma(cells.map((c) => c.token));
    const values = [];
    const censored = [];
    const lines = [];
    const omitted = [];
    let index = 0;
    let ambiguous = null;  // the first value whose comma may separate thousands
    let settled = false;   // a comma that can only be a decimal one
    for (const { token, line } of cells) {
      const parts = decimalComma ? [token] : token.split(",");
      for (const part of parts) {
        if (part === "") continue;
        index++;
        if (decimalComma && part.includes(",")) {
          if (THOUSANDS_OR_DECIMAL.test(part)) ambiguous = ambiguous || { part, index, line };
          else settled = true;
        }
        const value = parseNumber(part, decimalComma);
        if (omit && omittable(part, value)) {
          omitted.push({ token: part, index, line });
          continue;
        }
        const read = reading(part, decimalComma, `measurement ${index} (line ${line})`, field);
        values.push(read.value);
        censored.push(read.censored);
        lines.push(line);
      }
    }
    if (ambiguous && !settled) {
      const { part, index: at, line } = ambiguous;
      throw new InputError(field, `every comma is followed by three digits, so none tells a ` +
        `thousands separator from a decimal comma: measurement ${at} (line ${line}), ` +
        `${ambiguousComma(part)}; write the measurements without thousands separators, ` +
        "or with decimal points");
    }
    return { values, censored, lines, decimalComma, omitted };
  }

  // ---------------------------------------------------------------------------------------
  // Summaries and settings typed in

  // One typed number: a point or a comma as its decimal mark, never a thousands separator.
  function parseField(text, field, label) {
    const token = String(text).trim();
    if (token === "") throw new InputError(field, `${label} is needed`);
    if (THOUSANDS_OR_DECIMAL.test(token)) {
      throw new InputError(field, `${label}: ${ambiguousComma(token)}; write it without the ` +
        "thousands separator, or with a decimal point");
    }
    if (THOUSANDS.test(token)) {
      throw new InputError(field, `${label}: '${token}' has thousands separators, which are ` +
        `not read; write ${token.replace(/,/g, "")}`);
    }
    const value = parseNumber(token, !token.includes("."));
    if (Number.isNaN(value)) throw new InputError(field, `${label}: '${token}' is not a number`);
    if (!Number.isFinite(value)) {
      throw new InputError(field, `${label}: '${token}' is too large: it rounds to infinity ` +
        "in double precision");
    }
    if (roundsToZero(token, value)) {
      throw new InputError(field, `${label}: '${token}' is too small: it rounds to 0 in ` +
        "double precision");
    }
    return value;
  }

  function parsePositive(text, field, label) {
    const value = parseField(text, field, label);
    if (!(value > 0)) throw new InputError(field, `${label} must be a positive number`);
    return value;
  }

  // {n, meanlog, sdlog} from typed summaries: the log scale, or the geometric mean and SD.
  function parseSummaries(form) {
    const n = parseField(form.n, "summary-n", "n");
    if (!(n >= 3 && Number.isInteger(n))) {
      throw new InputError("summary-n", "n must be a whole number of at least 3");
    }
    if (form.scale === "geometric") {
      const gm = parsePositive(form.gm, "summary-gm", "the geometric mean");
      const gsd = parseField(form.gsd, "summary-gsd", "the geometric SD");
      if (!(gsd > 1)) {
        throw new InputError("summary-gsd", "the geometric SD must be a number greater than 1");
      }
      return { n, meanlog: Math.log(gm), sdlog: Math.log(gsd) };
    }
    const meanlog = parseField(form.meanlog, "summary-meanlog", "the mean of the logs");
    const sdlog = parsePositive(form.sdlog, "summary-sdlog", "the SD of the logs");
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

  // One of a fixed set of choices, such as the side of a plan: anything else is refused,
  // named, with the choices it may be.
  function parseChoice(value, choices, field, label) {
    if (!choices.includes(value)) {
      throw new InputError(field, `${label}: '${value}' is not one of ${choices.join(", ")}`);
    }
    return value;
  }

  V.input = {
    InputError, parseNumber, THOUSANDS_OR_DECIMAL, ambiguousComma, isNonDetect, detectionLimit,
    reading, measurement, omittable, parseMeasurements, parseField, parsePositive, parseSummaries, parseLevel,
    parseChoice,
  };
})(self.Velbrook = self.Velbrook || {});
