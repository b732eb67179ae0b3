// Reading what the user typed (web/page/input.js and csv.js) under node: pasted columns,
// CSV files and typed summaries, with the message for each bad entry: a comma that may
// separate thousands, a number that rounds to 0, an unknown choice.
import assert from "node:assert/strict";
import test from "node:test";

import { pageScripts, WORKER_SCRIPTS } from "./helpers.mjs";

const V = pageScripts(...WORKER_SCRIPTS);
const S = { ...V.input, ...V.csv, ...V.statistics };

function message(run) {
  try {
    run();
  } catch (e) {
    assert.ok(e instanceof S.InputError, `an InputError, not ${e}`);
    return { field: e.field, message: e.message };
  }
  assert.fail("no error");
}

test("pasted measurements: separators, decimal commas, blank lines", () => {
  const cases = [
    ["8.12\n7.32\n4.82", [8.12, 7.32, 4.82], false],
    ["8,12\n7,32\r\n4,82\n", [8.12, 7.32, 4.82], true],  // a column from a spreadsheet
    ["8,12 7,32\t4,82", [8.12, 7.32, 4.82], true],
    ["8.12, 7.32, 4.82", [8.12, 7.32, 4.82], false],
    ["1,2,3", [1, 2, 3], false],                          // two commas: separators
    ["1,2,3\n4,5", [1, 2, 3, 4, 5], false],              // ... on every line
    ["1, 2, 3,", [1, 2, 3], false],                       // a comma not between digits
    ["1,5\n2.5\n3", [1, 5, 2.5, 3], false],               // a point elsewhere: commas separate
    ["1;2;3", [1, 2, 3], false],
    ["1e-3\n2E2\n.5\n+4", [0.001, 200, 0.5, 4], false],
    ["\n  8.12 \n\n7.32\t\n4.82\n\n", [8.12, 7.32, 4.82], false],
  ];
  for (const [text, values, decimalComma] of cases) {
    const got = S.parseMeasurements(text);
    assert.deepEqual(got.values, values, JSON.stringify(text));
    assert.equal(got.decimalComma, decimalComma, JSON.stringify(text));
  }
  assert.deepEqual(S.parseMeasurements("1\n\n2 3\n4").lines, [1, 3, 3, 4]);
});

test("bad measurements: the message names the value by its position, its line and itself", () => {
  const cases = [
    ["8.12\n7.32\n4.82\nn.d.\n5", "measurement 4 (line 4): 'n.d.' is not a number"],
    ["1\n2\n3\n4\n5\n6\n0", "all measurements must be positive: measurement 7 (line 7) is 0"],
    // Several on a line: the position among all the values, as R's x[3].
    ["0.82 3.9 0 12.6", "all measurements must be positive: measurement 3 (line 1) is 0"],
    ["1\n2\n-3", "all measurements must be positive: measurement 3 (line 3) is -3"],
    ["1\n0x10\n3", "measurement 2 (line 2): '0x10' is not a number"],
    ["1\nInfinity\n3", "measurement 2 (line 2): 'Infinity' is not a number"],
    ["1 2\nNA 4", "measurement 3 (line 2): 'NA' is not a number"],
    ["1\n1e999\n3", "measurement 2 (line 2): '1e999' is too large to be a measurement"],
    // A non-detect's detection limit must be a positive number.
    ["1, 2, <abc", "measurement 3 (line 1): '<abc' has no detection limit that is a number"],
    ["1\n2\n< 0\n4", "measurement 3 (line 3): the detection limit of '< 0' must be a positive finite number"],
    ["1\n2\nND<-1\n4", "measurement 3 (line 3): the detection limit of 'ND<-1' must be a positive"],
    ["1\n2\n<1e999\n4", "measurement 3 (line 3): the detection limit of '<1e999' must be a positive"],
    ["1\n2\n<1e-400\n4", "measurement 3 (line 3): the detection limit of '<1e-400' must be a positive"],
    ["1\n2\nND\n4", "measurement 3 (line 3): 'ND' is not a number"],
  ];
  for (const [text, want] of cases) {
    const got = message(() => S.parseMeasurements(text));
    assert.equal(got.field, "measurements", JSON.stringify(text));
    assert.ok(got.message.startsWith(want), `${JSON.stringify(text)}: ${got.message}`);
  }
  // Each message says what to do: not a number, the omit choice.
  assert.match(message(() => S.parseMeasurements("1\nNA\n3")).message, /to leave out the entries that are not numbers, tick the box/);
  const small = message(() => S.summarise(S.parseMeasurements("4.1\n5.2").values, "measurements"));
  assert.match(small.message, /^at least 3 measurements are needed; only 2 were given$/);
  assert.match(message(() => S.summarise([], "measurements")).message, /none were given/);
  assert.match(message(() => S.summarise([5, 5, 5], "measurements")).message,
               /all 3 measurements are equal/);
});

test("non-detects as laboratories write them: the detection limit, flagged", () => {
  const cases = [
    ["<0.5", 0.5], ["< 0.5", 0.5], ["<=0.5", 0.5], ["<= 0.5", 0.5], ["ND<0.5", 0.5],
    ["nd<0.5", 0.5], ["Nd< 0.5", 0.5], ["ND <0.5", 0.5], ["ND < 0.5", 0.5], ["ND<  2e-3", 2e-3],
  ];
  for (const [token, limit] of cases) {
    const got = S.parseMeasurements(`1.5
${token}
3`);
    assert.deepEqual([got.values, got.censored], [[1.5, limit, 3], [false, true, false]], token);
  }
  // On one line with commas, and with decimal commas (no comma separates the values).
  const line = S.parseMeasurements("<1, 0.7, < 3,2, ND<10");
  assert.deepEqual([line.values, line.censored], [[1, 0.7, 3, 2, 10], [true, false, true, false, true]]);
  const decimal = S.parseMeasurements("<0,5\n1,25\n< 0,4\n3");
  assert.deepEqual([decimal.values, decimal.censored, decimal.decimalComma],
                   [[0.5, 1.25, 0.4, 3], [true, false, true, false], true]);
  // The omit choice never leaves one out.
  const kept = S.parseMeasurements("1\nNA\n<0.5\n2", "measurements", true);
  assert.deepEqual([kept.values, kept.censored], [[1, 0.5, 2], [false, true, false]]);
  // A CSV column of them is a column of values, each group with its flags.
  const csv = "site,conc\nA,<0.5\nA,1.2\nB,ND<2\nA,3\nB,4\n";
  assert.deepEqual(S.csvColumns(csv), { header: ["site", "conc"], group: 0, value: 1 });
  assert.deepEqual(S.groupsFromCsv(csv, 0, 1).groups.map((g) => [g.name, g.values, g.censored]),
                   [["A", [0.5, 1.2, 3], [true, false, false]], ["B", [2, 4], [true, false]]]);
  // A sample with them needs 3 detected values, not all equal; without them it is the
  // summary of a complete sample, as before.
  assert.match(message(() => S.summarise([1, 2, 3, 4], "measurements", "", [true, true, false, false])).message,
               /^at least 3 detected values are needed beside the 2 below a detection limit; only 2 were given$/);
  assert.match(message(() => S.summarise([1, 2, 2, 2], "measurements", "", [true, false, false, false])).message,
               /^the 3 detected values are all equal: at least 2 distinct ones are needed/);
  assert.deepEqual(S.summarise([1, 2, 4], "m", "", [false, false, false]), S.summarise([1, 2, 4], "m"));
});

test("CSV files: groups in order of appearance, quoting, semicolons with decimal commas", () => {
  const plain = "site,conc\nA,1\nB,4\nA,2\nA,3\nB,5\nB,7\n";
  assert.deepEqual(S.csvColumns(plain), { header: ["site", "conc"], group: 0, value: 1 });
  assert.deepEqual(S.groupsFromCsv(plain, 0, 1).groups.map((g) => [g.name, g.values, g.firstLine]),
                   [["A", [1, 2, 3], 2], ["B", [4, 5, 7], 3]]);
  const semicolons = "conc;site\r\n1,5;north\r\n2,5;north\r\n3;north\r\n";
  assert.deepEqual(S.csvColumns(semicolons), { header: ["conc", "site"], group: 1, value: 0 });
  assert.deepEqual(S.groupsFromCsv(semicolons, 1, 0).groups[0].values, [1.5, 2.5, 3]);
  const quoted = 'name,"value"\n"north, upper",1\n"a ""b""",2\n"two\nlines",3\nx,4\n';
  const { groups } = S.groupsFromCsv(quoted, 0, 1);
  assert.deepEqual(groups.map((g) => g.name), ["north, upper", 'a "b"', "two\nlines", "x"]);
  assert.equal(groups[3].firstLine, 6, "a quoted line break counts as a line");
  // No group column: one group, named after the value column.
  assert.deepEqual(S.groupsFromCsv(plain, -1, 1).groups.map((g) => [g.name, g.values.length]), [["conc", 6]]);
});

test("bad CSV files: the message names the line", () => {
  const cases = [
    ["site,conc\nA,1\nA,n.d.\nA,3", "line 3: 'n.d.' is not a number (to leave out the entries that are not numbers, tick the box below the data)"],
    ["site,conc\nA,1\nA,<0\nA,3", "line 3: the detection limit of '<0' must be a positive finite number"],
    ["site,conc\nA,1\nA,\nA,3", "line 3: there is no value in the column 'conc'"],
    ["site,conc\nA,1\nA,2\nA,0", "all measurements must be positive: line 4 is 0"],
    ["site,conc\n", "the CSV needs a header row and at least one row of data"],
  ];
  for (const [text, want] of cases) {
    assert.deepEqual(message(() => S.groupsFromCsv(text, 0, 1)), { field: "csv-text", message: want });
  }
});

test("the omit choice leaves out what is not a number, as na.rm does, and says which", () => {
  const pasted = S.parseMeasurements("8.12\nNA\n4.82 n.d. 6.5\n\n,7.1", "measurements", true);
  assert.deepEqual(pasted.values, [8.12, 4.82, 6.5, 7.1]);
  assert.deepEqual(pasted.omitted, [{ token: "NA", index: 2, line: 2 },
                                    { token: "n.d.", index: 4, line: 3 }]);
  assert.deepEqual(S.parseMeasurements("1\n2\n3", "measurements", true).omitted, []);
  // A value that is not positive is never left out.
  assert.match(message(() => S.parseMeasurements("1\nNA\n0", "measurements", true)).message,
               /^all measurements must be positive: measurement 3 \(line 3\) is 0$/);
  const csv = S.groupsFromCsv("site,conc\nA,1\nA,\nA,NA\nB,2\nA,3\n", 0, 1, "csv-text", true);
  assert.deepEqual(csv.groups.map((g) => [g.name, g.values]), [["A", [1, 3]], ["B", [2]]]);
  assert.deepEqual(csv.omitted, [{ token: "", line: 3 }, { token: "NA", line: 4 }]);
});

test("typed summaries and settings: values and messages", () => {
  assert.deepEqual(S.parseSummaries({ scale: "log", n: "15", meanlog: "2.0767", sdlog: "0,4272" }),
                   { n: 15, meanlog: 2.0767, sdlog: 0.4272 });
  const geometric = S.parseSummaries({ scale: "geometric", n: "15", gm: "8", gsd: "1.5" });
  assert.deepEqual(geometric, { n: 15, meanlog: Math.log(8), sdlog: Math.log(1.5) });
  const bad = [
    [{ scale: "log", n: "2", meanlog: "1", sdlog: "1" }, "summary-n", /at least 3/],
    [{ scale: "log", n: "15.5", meanlog: "1", sdlog: "1" }, "summary-n", /whole number/],
    [{ scale: "log", n: "15", meanlog: "x", sdlog: "1" }, "summary-meanlog", /'x' is not a number/],
    [{ scale: "log", n: "15", meanlog: "1", sdlog: "0" }, "summary-sdlog", /positive/],
    [{ scale: "geometric", n: "15", gm: "-1", gsd: "2" }, "summary-gm", /positive/],
    [{ scale: "geometric", n: "15", gm: "8", gsd: "0.5" }, "summary-gsd", /greater than 1/],
    [{ scale: "geometric", n: "15", gm: "8", gsd: "" }, "summary-gsd", /is needed/],
  ];
  for (const [form, field, pattern] of bad) {
    const got = message(() => S.parseSummaries(form));
    assert.equal(got.field, field, JSON.stringify(form));
    assert.match(got.message, pattern);
  }
  assert.equal(S.parseLevel("95%", "conf", "the confidence level"), 0.95);
  assert.equal(S.parseLevel("0,9", "conf", "the confidence level"), 0.9);
  for (const text of ["1", "0", "100%", "-0.5", "high"]) {
    assert.equal(message(() => S.parseLevel(text, "conf", "the confidence level")).field, "conf", text);
  }
});


// A comma followed by three digits may separate thousands or mark the decimals, and the two
// readings differ a thousandfold: where nothing tells them apart the entry is refused with
// both readings, never read as one of them.
test("thousands separators: refused where a comma may be one, read where it cannot be", () => {
  const fields = [
    ["12,000", "the action level: '12,000' could be 12000 (with a thousands separator) or " +
      "12.000 (with a decimal comma); write it without the thousands separator, or with a decimal point"],
    ["-1,500", /could be -1500 .* or -1.500/],
    ["1,000,000", "the action level: '1,000,000' has thousands separators, which are not read; write 1000000"],
    ["12,000.5", /has thousands separators, which are not read; write 12000.5$/],
  ];
  for (const [text, want] of fields) {
    const got = message(() => S.parseField(text, "action", "the action level"));
    assert.equal(got.field, "action", text);
    if (typeof want === "string") assert.equal(got.message, want);
    else assert.match(got.message, want);
  }
  // A decimal comma beyond doubt: not three digits after it, or a lone 0 before it.
  for (const [text, value] of [["12,5", 12.5], ["0,125", 0.125], ["1234,567", 1234.567],
                               ["12,0000", 12], ["12", 12], ["12.000", 12]]) {
    assert.equal(S.parseField(text, "action", "the action level"), value, text);
  }
  // A column whose every comma may separate thousands, pasted or in a CSV with semicolons.
  const column = message(() => S.parseMeasurements("1,000\n2,500\n3,200"));
  assert.equal(column.field, "measurements");
  assert.equal(column.message, "every comma is followed by three digits, so none tells a " +
    "thousands separator from a decimal comma: measurement 1 (line 1), '1,000' could be 1000 " +
    "(with a thousands separator) or 1.000 (with a decimal comma); write the measurements " +
    "without thousands separators, or with decimal points");
  assert.match(message(() => S.parseMeasurements("5\n1,000\n2,500")).message,
               /measurement 2 \(line 2\), '1,000' could be 1000/);
  assert.match(message(() => S.groupsFromCsv("site;conc\nA;1,000\nA;2,500\nA;3,200\n", 0, 1)).message,
               /^every comma of the column 'conc' is followed by three digits.*: line 2, '1,000' could be 1000/);
  // One comma that cannot separate thousands settles the column: all are decimal commas.
  const settled = [["1,000\n2,5\n3,200", [1, 2.5, 3.2]], ["0,500\n1,250\n2,125", [0.5, 1.25, 2.125]]];
  for (const [text, values] of settled) {
    assert.deepEqual(S.parseMeasurements(text).values, values, text);
    const csv = `site;conc\n${text.split("\n").map((v) => `A;${v}`).join("\n")}\n`;
    assert.deepEqual(S.groupsFromCsv(csv, 0, 1).groups[0].values, values, csv);
  }
});

test("a number that rounds to 0 or to infinity in double precision is said to", () => {
  const cases = [
    [() => S.parseMeasurements("1\n1e-400\n3"), "measurements",
     "measurement 2 (line 2): '1e-400' is too small to be a measurement: it rounds to 0 in double precision"],
    [() => S.groupsFromCsv("site,conc\nA,1\nA,2.5e-999\nA,3\n", 0, 1), "csv-text",
     "line 3: '2.5e-999' is too small to be a measurement: it rounds to 0 in double precision"],
    [() => S.parsePositive("1e-400", "action", "the action level"), "action",
     "the action level: '1e-400' is too small: it rounds to 0 in double precision"],
    [() => S.parseLevel("1e-400", "conf", "the confidence level"), "conf",
     "the confidence level: '1e-400' is too small: it rounds to 0 in double precision"],
    [() => S.parsePositive("1e400", "action", "the action level"), "action",
     "the action level: '1e400' is too large: it rounds to infinity in double precision"],
    [() => S.parseSummaries({ scale: "log", n: "15", meanlog: "1", sdlog: "1e-330" }), "summary-sdlog",
     "the SD of the logs: '1e-330' is too small: it rounds to 0 in double precision"],
  ];
  for (const [run, field, want] of cases) assert.deepEqual(message(run), { field, message: want });
  // Zero written as zero, and a negative number that rounds to -0, are not positive.
  assert.equal(message(() => S.parseMeasurements("1\n0.000e-5\n3")).message,
               "all measurements must be positive: measurement 2 (line 2) is 0.000e-5");
  assert.equal(message(() => S.parsePositive("-1e-400", "action", "the action level")).message,
               "the action level must be a positive number");
  // The smallest subnormal is still a positive number.
  assert.equal(S.parsePositive("5e-324", "action", "the action level"), 5e-324);
});

test("a choice is one of its list, or refused with the list", () => {
  assert.equal(S.parseChoice("less", ["less", "greater"], "plan-side", "the side"), "less");
  for (const bad of ["bogus", "", "Less", 'raw"]']) {
    assert.deepEqual(message(() => S.parseChoice(bad, ["less", "greater"], "plan-side", "the side")),
                     { field: "plan-side", message: `the side: '${bad}' is not one of less, greater` });
  }
});
