// Reading a CSV file of groups: a header row, then one measurement a row with its group.
// The records are visited one by one and never held all at once, so that a file of tens of
// megabytes is read in the worker in a second or two. No DOM here.
(function (V) {
  "use strict";

  const { InputError, parseNumber, THOUSANDS_OR_DECIMAL, ambiguousComma, isNonDetect, reading,
          omittable } = V.input;

  const LINE_BREAK = /\r\n|\r|\n/g;
  // How often, in characters read, a long read reports its progress.
  const PROGRESS_EVERY = 1 << 21;

  // The delimiter is the header's: a semicolon or a tab if it holds one (spreadsheets that
  // write a decimal comma use them), else a comma.
  function csvDelimiter(text) {
    LINE_BREAK.lastIndex = 0;
    const found = LINE_BREAK.exec(text);
    const header = found ? text.slice(0, found.index) : text;
    return header.includes(";") ? ";" : header.includes("\t") ? "\t" : ",";
  }

  // One record that holds a quote, from `start` (RFC 4180: a cell that begins with a quote
  // runs to the next lone quote, and "" inside it is a quote). Returns its cells, where the
  // next record begins and how many line breaks it spans.
  function quotedRecord(text, start, delimiter) {
    const cells = [];
    let cell = "";
    let quoted = false;
    let breaks = 0;
    for (let i = start; i < text.length; i++) {
      const c = text[i];
      if (quoted) {
        if (c === '"' && text[i + 1] === '"') {
          cell += '"';
          i++;
        } else if (c === '"') {
          quoted = false;
        } else {
          if (c === "\n" || (c === "\r" && text[i + 1] !== "\n")) breaks++;
          cell += c;
        }
      } else if (c === '"' && cell === "") {
        quoted = true;
      } else if (c === delimiter) {
        cells.push(cell);
        cell = "";
      } else if (c === "\n" || c === "\r") {
        cells.push(cell);
        return { cells, next: c === "\r" && text[i + 1] === "\n" ? i + 2 : i + 1, breaks: breaks + 1 };
      } else {
        cell += c;
      }
    }
    cells.push(cell);
    return { cells, next: text.length, breaks };
  }

  // Calls visit(cells, line) for each record of a CSV text that has a cell other than
  // blanks, with the line it starts on. A line without quotes, the usual case, is split as a
  // whole; progress(read, length) is called as the text is read.
  function eachRecord(text, delimiter, visit, progress = () => {}) {
    let line = 1;
    let i = 0;
    let reported = 0;
    while (i < text.length) {
      LINE_BREAK.lastIndex = i;
      const found = LINE_BREAK.exec(text);
      const end = found ? found.index : text.length;
      const content = text.slice(i, end);
      let cells;
      const start = line;
      if (content.includes('"')) {
        const record = quotedRecord(text, i, delimiter);
        cells = record.cells;
        i = record.next;
        line += record.breaks;
      } else {
        cells = content.split(delimiter);
        i = found ? end + found[0].length : text.length;
        line++;
      }
      if (cells.some((c) => c.trim() !== "")) visit(cells, start);
      if (i - reported >= PROGRESS_EVERY) {
        reported = i;
        progress(i, text.length);
      }
    }
  }

  // The header of a CSV text and the columns to propose: the first column whose cells are
  // not all numbers holds the groups, the first other column whose cells are numbers holds
  // the values.
  function csvColumns(text, progress) {
    const delimiter = csvDelimiter(text);
    const decimalComma = delimiter !== ",";
    let names = null;
    let numeric = null;
    let rows = 0;
    eachRecord(text, delimiter, (cells) => {
      if (names === null) {
        names = cells.map((c) => c.trim());
        numeric = names.map(() => true);
        return;
      }
      rows++;
      for (let j = 0; j < numeric.length; j++) {
        if (!numeric[j]) continue;
        const cell = (cells[j] || "").trim();
        const number = isNonDetect(cell) ? cell.replace(/^(nd\s*)?<=?\s*/i, "") : cell;
        numeric[j] = number !== "" && !Number.isNaN(parseNumber(number, decimalComma));
      }
    }, progress);
    if (names === null) return { header: [], group: -1, value: -1 };
    if (rows === 0) numeric = numeric.map(() => false);
    const group = numeric.findIndex((isNumber) => !isNumber);
    const value = numeric.findIndex((isNumber, j) => isNumber && j !== group);
    return { header: names, group, value };
  }

  // The groups of a CSV text, in the order they first appear, each with its measurements
  // and, in `censored`, which of them are the detection limits of non-detects ("<0.5").
  // groupColumn is -1 for a file without groups. With `omit`, rows whose value is empty or
  // not a number are left out and listed in `omitted`, each with its line. In a file
  // separated by semicolons or tabs a comma is a decimal mark, unless every comma of the
  // column could as well separate thousands ("1,000"): then the file is refused.
  function groupsFromCsv(text, groupColumn, valueColumn, field = "csv-text", omit = false,
                         progress = undefined) {
    const delimiter = csvDelimiter(text);
    const decimalComma = delimiter !== ",";
    let names = null;
    let rows = 0;
    const groups = new Map();
    const omitted = [];
    let ambiguous = null;  // the first cell whose comma may separate thousands
    let settled = false;   // a comma that can only be a decimal one
    eachRecord(text, delimiter, (cells, line) => {
      if (names === null) {
        names = cells.map((c) => c.trim());
        if (!(valueColumn >= 0 && valueColumn < names.length)) {
          throw new InputError(field, "choose the column that holds the measurements");
        }
        return;
      }
      rows++;
      const token = (cells[valueColumn] || "").trim();
      if (decimalComma && token.includes(",")) {
        if (THOUSANDS_OR_DECIMAL.test(token)) ambiguous = ambiguous || { token, line };
        else settled = true;
      }
      const parsed = parseNumber(token, decimalComma);
      if (omit && (token === "" || omittable(token, parsed))) {
        omitted.push({ token, line });
        return;
      }
      if (token === "") {
        throw new InputError(field, `line ${line}: there is no value in the column '${names[valueColumn]}'`);
      }
      const read = reading(token, decimalComma, `line ${line}`, field);
      const name = groupColumn >= 0 ? (cells[groupColumn] || "").trim() : names[valueColumn];
      let group = groups.get(name);
      if (!group) {
        group = { name, values: [], censored: [], firstLine: line };
        groups.set(name, group);
      }
      group.values.push(read.value);
      group.censored.push(read.censored);
    }, progress);
    if (rows === 0) {
      throw new InputError(field, "the CSV needs a header row and at least one row of data");
    }
    if (ambiguous && !settled) {
      throw new InputError(field, `every comma of the column '${names[valueColumn]}' is ` +
        "followed by three digits, so none tells a thousands separator from a decimal comma: " +
        `line ${ambiguous.line}, ${ambiguousComma(ambiguous.token)}; write the values without ` +
        "thousands separators, or with decimal points");
    }
    return { groups: [...groups.values()], omitted };
  }

  V.csv = { csvDelimiter, eachRecord, csvColumns, groupsFromCsv };
})(self.Velbrook = self.Velbrook || {});
