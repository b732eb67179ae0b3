// The limits' panel: the kinds of data, a CSV's file and columns, Compute, and the report
// and CSV of a result.
(function (V) {
  "use strict";

  const { $, radio, clearErrors, showErrors, busy, wireForm } = V.controls;
  const { clearResults, showResults, lastRun } = V.limitsResults;
  const VERSION = document.querySelector('meta[name="velbrook-version"]').content;
  // A CSV file larger than this (in bytes) is read by the worker and not put into the text
  // area: a text area of tens of megabytes holds the page for many seconds as it is laid out.
  const CSV_SHOWN_BYTES = 1 << 20;

  // The bundled example: the 15 concentrations of the R package's data set.
  const EXAMPLE = [8.12, 7.32, 4.82, 6.52, 7.80, 11.89, 12.94, 7.51, 18.14, 4.09,
                   5.70, 15.57, 6.68, 8.15, 5.56].map((v) => v.toFixed(2)).join("\n");

  const calculator = new V.Calculator();
  V.limitsResults.setup(calculator);
  let csvFile = null;  // a file too large to show, while it is the CSV used
  // The column choices follow the CSV text as it is typed, once typing pauses.
  let columnsTimer = 0;
  let columnsPending = false;

  function showSource() {
    const source = radio("source");
    for (const name of ["raw", "csv", "summary"]) $(`source-${name}`).hidden = name !== source;
    $("omit-choice").hidden = source === "summary";
    const scale = radio("scale");
    for (const node of document.querySelectorAll(".scale-log")) node.hidden = scale !== "log";
    for (const node of document.querySelectorAll(".scale-geometric")) node.hidden = scale !== "geometric";
  }

  // The CSV for the worker: the file too large to show, or the text typed.
  function csvSource() {
    return csvFile ? { csvFile, csvText: "" } : { csvText: $("csv-text").value };
  }

  function limitsInput() {
    return {
      source: radio("source"),
      measurements: $("measurements").value,
      ...csvSource(),
      groupColumn: Number($("group-column").value),
      valueColumn: Number($("value-column").value),
      summary: {
        scale: radio("scale"), n: $("summary-n").value, meanlog: $("summary-meanlog").value,
        sdlog: $("summary-sdlog").value, gm: $("summary-gm").value, gsd: $("summary-gsd").value,
      },
      omit: $("omit").checked,
      conf: $("conf").value,
      interval: $("interval").value,
      action: $("action").value,
      percentile: $("percentile").value,
      method: $("nd-method").value,
      version: VERSION,
    };
  }

  // The columns chosen, by their names; none before the first proposal.
  function chosenColumns() {
    if ($("value-column").length === 0) return {};
    return { group: $("group-column").selectedOptions[0]?.textContent,
             value: $("value-column").selectedOptions[0]?.textContent };
  }

  // Chooses the option whose text is `name`, or `fallback` where there is none; false where
  // a name was asked for and is not there.
  function choose(select, name, fallback) {
    const option = [...select.options].find((o) => o.textContent === name);
    select.value = option ? option.value : fallback;
    return option !== undefined || name === undefined || name === null;
  }

  // Fills the column choices from the CSV, choosing the columns named in `keep` where the
  // header has them and the proposed ones otherwise. The worker reads the CSV, a large
  // file with progress and Cancel; resolves with whether each named column was found.
  async function refreshColumns(keep) {
    const group = $("group-column");
    const valueColumn = $("value-column");
    columnsPending = false;
    const message = csvFile ? await busy("limits", calculator, "columns", csvSource())
                            : await calculator.run("columns", csvSource());
    if (message.type !== "result") return false;
    const { header, group: g, value: v } = message.columns;
    group.length = 1;
    valueColumn.length = 0;
    header.forEach((name, j) => {
      group.add(new Option(name, String(j)));
      valueColumn.add(new Option(name, String(j)));
    });
    const found = choose(group, keep.group, String(g));
    return choose(valueColumn, keep.value, String(v >= 0 ? v : header.length - 1)) && found;
  }

  async function computeLimits() {
    const form = $("limits-form");
    clearErrors(form);
    clearResults();
    if (radio("source") === "csv" && (columnsPending || $("value-column").length === 0)) {
      clearTimeout(columnsTimer);  // the columns of the text as it is now, not as it was
      await refreshColumns(chosenColumns());
    }
    const input = limitsInput();
    $("limits-status").textContent = "";
    V.fragment.save();  // looked up now: the links' script comes after this one
    const message = await busy("limits", calculator, "limits", input);
    if (message.type === "invalid") showErrors(message.errors);
    if (message.type === "result") showResults(message);
  }

  // A file chosen: shown in the text area where it is small, otherwise only named there and
  // read by the worker.
  async function chooseFile() {
    const file = $("csv-file").files[0];
    if (!file) return;
    clearResults();
    const note = $("csv-file-note");
    if (file.size <= CSV_SHOWN_BYTES) {
      csvFile = null;
      note.textContent = "";
      $("csv-text").value = await file.text();
    } else {
      csvFile = file;
      $("csv-text").value = "";
      note.textContent = `The file '${file.name}' (${(file.size / 1e6).toFixed(1)} MB) is ` +
        "used as it is, too large to show here. Typing in the box below uses the text typed instead.";
    }
    await refreshColumns({});
  }

  function copyReport() {
    const text = $("report").textContent;
    return navigator.clipboard.writeText(text).catch(() => {
      // Without the asynchronous clipboard (some browsers on a file:// page): select and copy.
      const range = document.createRange();
      range.selectNodeContents($("report"));
      const selection = getSelection();
      selection.removeAllRanges();
      selection.addRange(range);
      document.execCommand("copy");
      selection.removeAllRanges();
    }).then(() => {
      $("copy-status").textContent = "Report copied.";
    });
  }

  function downloadCsv() {
    const url = URL.createObjectURL(new Blob([lastRun().csv], { type: "text/csv" }));
    const link = document.createElement("a");
    link.href = url;
    link.download = "velbrook-results.csv";
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }

  wireForm("limits", calculator, computeLimits, clearResults);
  for (const input of [...document.getElementsByName("source"), ...document.getElementsByName("scale")]) {
    input.addEventListener("change", showSource);
  }
  $("example").addEventListener("click", () => {
    $("measurements").value = EXAMPLE;
    clearResults();
    clearErrors($("limits-form"));
  });
  $("csv-file").addEventListener("change", chooseFile);
  $("csv-text").addEventListener("input", () => {
    csvFile = null;
    $("csv-file-note").textContent = "";
    clearTimeout(columnsTimer);
    columnsPending = true;
    columnsTimer = setTimeout(() => refreshColumns(chosenColumns()), 300);
  });
  $("copy-report").addEventListener("click", copyReport);
  $("download-csv").addEventListener("click", downloadCsv);

  V.limits = { showSource, refreshColumns, computeLimits, csvFromFile: () => csvFile !== null };
})(self.Velbrook = self.Velbrook || {});
