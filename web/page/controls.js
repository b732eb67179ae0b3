// What the page's panels share: their controls, the elements of a result, the messages
// beside the fields, and a request run with its progress and Cancel.
(function (V) {
  "use strict";

  const { formatNumber, formatResult, formatFraction } = V.format;
  const $ = (id) => document.getElementById(id);
  // Work that ends sooner than this shows no progress bar, so that quick answers do not flicker.
  const PROGRESS_DELAY_MS = 200;

  // The radio buttons of a group, found by their name (never by a selector built from text).
  function radios(name) {
    return [...document.getElementsByName(name)];
  }

  function radio(name) {
    return radios(name).find((input) => input.checked).value;
  }

  // Checks the button of the group whose value is `value`; false, and nothing changed, where
  // the group has no such button.
  function setRadio(name, value) {
    const input = radios(name).find((candidate) => candidate.value === value);
    if (input) input.checked = true;
    return input !== undefined;
  }

  function element(tag, text, className) {
    const node = document.createElement(tag);
    if (text !== undefined) node.textContent = text;
    if (className) node.className = className;
    return node;
  }

  // A result's element: the shown value, and the full double in data-value.
  function value(name, x, format) {
    const span = document.createElement("span");
    span.dataset.result = name;
    span.dataset.value = String(x);
    span.textContent = Number.isNaN(x) ? formatResult(x) : format(x);
    return span;
  }

  const FORMATS = {
    n: (x) => String(x),
    nondetects: (x) => String(x),
    meanlog: (x) => formatNumber(x, 6),
    sdlog: (x) => formatNumber(x, 6),
    estimate: (x) => formatNumber(x, 7),
    h: (x) => formatNumber(x, 7),
    lcl: (x) => formatNumber(x, 7),
    ucl: (x) => formatNumber(x, 7),
    power: (x) => formatNumber(x, 4),
    percentile: (x) => formatNumber(x, 7),
    percentile_ucl: (x) => formatNumber(x, 7),
    exceedance: formatFraction,
    exceedance_ucl: formatFraction,
  };

  // A list of results, term and value; returns the list and a function that adds a row.
  function resultRows() {
    const list = element("dl", undefined, "results");
    const row = (term, node) => {
      list.append(element("dt", term));
      const dd = document.createElement("dd");
      dd.append(node);
      list.append(dd);
    };
    return { list, row };
  }

  // Errors beside their fields.
  function clearErrors(form) {
    for (const node of form.querySelectorAll(".error")) node.textContent = "";
    for (const node of form.querySelectorAll("[aria-invalid]")) node.removeAttribute("aria-invalid");
  }

  function showErrors(errors) {
    for (const { field, message } of errors) {
      const box = $(`${field}-error`);
      box.textContent = box.textContent ? `${box.textContent} ${message}` : message;
      $(field).setAttribute("aria-invalid", "true");
    }
    $(errors[0].field).focus();
  }

  // What the progress bar says: the share of a CSV read, or the groups done.
  function progressText(done, total, stage) {
    return stage === "reading" ? `reading the CSV, ${Math.floor(100 * done / total)}%`
                               : `${done} of ${total}`;
  }

  // Runs a request with its panel's buttons, progress bar and status line.
  async function busy(panel, calculator, task, input) {
    const progress = $(`${panel}-progress`);
    const bar = progress.querySelector("progress");
    const text = progress.querySelector(".progress-text");
    const cancel = $(`${panel}-cancel`);
    const status = $(`${panel}-status`);
    const started = performance.now();
    bar.removeAttribute("value");
    text.textContent = "computing";
    const timer = setTimeout(() => {
      progress.hidden = false;
      cancel.hidden = false;
    }, PROGRESS_DELAY_MS);
    const ticker = setInterval(() => {
      if (!bar.hasAttribute("value")) {
        text.textContent = `computing, ${((performance.now() - started) / 1000).toFixed(1)} s`;
      }
    }, 250);
    const message = await calculator.run(task, input, (done, total, stage) => {
      bar.max = total;
      bar.value = done;
      text.textContent = progressText(done, total, stage);
    });
    clearTimeout(timer);
    clearInterval(ticker);
    progress.hidden = true;
    cancel.hidden = true;
    if (message.type === "cancelled") status.textContent = "Cancelled.";
    if (message.type === "failed") status.textContent = `Something went wrong: ${message.message}`;
    return message;
  }

  // A panel's form: Compute submits it, Cancel ends its worker, and editing an input takes
  // away the result, so that a result on the screen always belongs to the inputs shown.
  function wireForm(panel, calculator, compute, clear) {
    const form = $(`${panel}-form`);
    form.addEventListener("submit", (event) => {
      event.preventDefault();
      compute();
    });
    $(`${panel}-cancel`).addEventListener("click", () => calculator.cancel());
    form.addEventListener("input", () => {
      clear();
      $(`${panel}-status`).textContent = "";
    });
  }

  // A sentence of figures (exposure.js): its text, each figure an element as value() makes
  // them, with the figure's text as the worker wrote it.
  function sentence(parts, className) {
    const node = element("p", undefined, className);
    for (const part of parts) {
      if (typeof part === "string") {
        node.append(part);
        continue;
      }
      const span = element("span", part.text, "figure");
      span.dataset.result = part.result;
      span.dataset.value = String(part.value);
      node.append(span);
    }
    return node;
  }

  V.controls = { $, radios, radio, setRadio, element, value, sentence, FORMATS, resultRows,
                 clearErrors, showErrors, busy, wireForm };
})(self.Velbrook = self.Velbrook || {});
