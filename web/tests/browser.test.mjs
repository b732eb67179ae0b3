// The page in headless Chromium, served from build/web on 127.0.0.1 by the test itself:
// the bundled concentrations and typed summaries against R's land_ci() and
// land_ci_summary(), and plans against power_land_test() (from the package installed in
// build/Rlib, run here), a CSV of two groups, the message for each bad input, the choice to
// leave out entries that are not numbers, Cancel, links that reproduce a result, the page
// opened as a file; the limit as the headline of the results, scrolled into view and
// focused, on a desktop and a phone, whose screenshots go to build/web-test.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { pathToFileURL } from "node:url";

import { build, launch, root, serve, site, statusCause, velbrook } from "./helpers.mjs";

const m = await velbrook();

const cause = (name) => statusCause(m, name);

const CONCENTRATIONS = [8.12, 7.32, 4.82, 6.52, 7.80, 11.89, 12.94, 7.51, 18.14, 4.09,
                        5.70, 15.57, 6.68, 8.15, 5.56];
// A CSV of two groups, the concentrations and their doubles, each this many times over:
// 1.26 MB, more than the page shows in its text area.
const LARGE_REPEATS = 6000;

// The values of group g of the CSVs of many groups below: four a group, of some spread.
function groupValues(g) {
  return [0, 1, 2, 3].map((k) => (1 + ((g * 7 + k * 13) % 17)) * (k + 1));
}

// R's numbers for the cases below, each as {lcl, ucl, estimate, meanlog, sdlog, p}, and for
// the plans {n, power}.
function fromR() {
  const script = `
    suppressPackageStartupMessages(library(Velbrook))
    x <- Velbrook::concentrations
    out <- function(name, r) {
      f <- function(v) sprintf('"%.17g"', v)
      cat(sprintf('"%s": {"lcl": %s, "ucl": %s, "estimate": %s, "meanlog": %s, "sdlog": %s, "p": %s}',
                  name, f(r$conf.int[1]), f(r$conf.int[2]), f(r$estimate), f(r$meanlog),
                  f(r$sdlog), if (is.null(r$p.value)) '"NaN"' else f(r$p.value)), "\\n")
    }
    out("data_less", land_ci(x, mu = 12, alternative = "less"))
    out("data_greater", land_ci(x, conf.level = 0.9, mu = 6, alternative = "greater"))
    out("data_two_sided", land_ci(x, conf.level = 0.99, mu = 9))
    out("summary_less", land_ci_summary(15, 2.0767, 0.4272, mu = 12, alternative = "less"))
    out("summary_geometric", land_ci_summary(15, log(8), log(1.5), conf.level = 0.9, mu = 6))
    out("group_a", land_ci(x[1:8], alternative = "less"))
    out("group_b", land_ci(x[9:15], alternative = "less"))
    i <- 0:199999
    out("many", land_ci(x[i %% 15 + 1] * (1 + (i %% 997) / 1e4), alternative = "less"))
    out("large_a", land_ci(rep(x, ${LARGE_REPEATS}), alternative = "less"))
    out("large_b", land_ci(rep(2 * x, ${LARGE_REPEATS}), alternative = "less"))
    k <- 0:3
    out("group_g150", land_ci((1 + ((150 * 7 + k * 13) %% 17)) * (k + 1), alternative = "less"))
    plan <- function(name, r) cat(sprintf('"%s": {"n": "%.17g", "power": "%.17g"}', name, r$n, r$power), "\n")
    plan("power_less", power_land_test(n = 10, sdlog = log(2), ratio = 0.5))
    plan("n_less", power_land_test(sdlog = log(2), ratio = 0.5, power = 0.8))
    plan("power_greater", power_land_test(n = 10, sdlog = log(2), ratio = 2, conf.level = 0.9,
                                          alternative = "greater"))
    y <- log(x)
    cat(sprintf('"normal": {"fraction12": "%.17g", "p95": "%.17g"}',
                pnorm((mean(y) - log(12)) / sd(y)), exp(mean(y) + qnorm(0.95) * sd(y))), "\n")
  `;
  const text = execFileSync("Rscript", ["-e", script], {
    encoding: "utf8", env: { ...process.env, R_LIBS: join(build, "Rlib") },
  });
  const parsed = JSON.parse(`{${text.trim().split("\n").join(",")}}`);
  for (const r of Object.values(parsed)) for (const k of Object.keys(r)) r[k] = Number(r[k]);
  return parsed;
}

let server;
let browser;
let R;
const requests = [];

before(async () => {
  R = fromR();
  server = await serve();
  browser = await launch();
  await browser.context.grantPermissions(["clipboard-read", "clipboard-write"],
                                         { origin: server.url });
  browser.context.on("request", (request) => requests.push(request.url()));
});

after(async () => {
  await browser?.close();
  await server?.close();
});

async function open(fragment = "") {
  const page = await browser.context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.errors = errors;
  await page.goto(server.url + fragment);
  return page;
}

async function compute(page) {
  await page.getByRole("button", { name: "Compute", exact: true }).click();
}

async function result(page, name, scope = page) {
  const node = scope.locator(`[data-result="${name}"]`);
  await node.first().waitFor();
  return Number(await node.first().getAttribute("data-value"));
}

function near(got, want, rel, what) {
  assert.ok(Math.abs(got - want) <= rel * Math.abs(want), `${what}: ${got}, R gives ${want}`);
}

// A control of the limits' panel by its visible label (the planning panel has labels of
// the same names).
function field(page, label) {
  return page.locator("#panel-limits").getByLabel(label, { exact: true });
}

async function choose(page, source) {
  await page.getByRole("radio", { name: source }).check();
}

async function pasteExample(page) {
  await choose(page, "Type or paste measurements");
  await field(page, "Measurements").fill(CONCENTRATIONS.join("\n"));
}

test("the 15 concentrations: R's upper limit, estimate and p-value; a screenshot", async () => {
  const page = await open();
  await page.getByRole("button", { name: /Use the example/ }).click();
  await field(page, "Action level (optional)").fill("12");
  await compute(page);
  const r = R.data_less;
  assert.equal(await page.locator('[data-result="ucl"]').textContent(), "10.95848");
  near(await result(page, "ucl"), r.ucl, 1e-12, "upper limit");
  near(await result(page, "p-value"), r.p, 1e-9, "p-value");
  near(await result(page, "estimate"), r.estimate, 1e-13, "estimate");
  near(await result(page, "meanlog"), r.meanlog, 1e-15, "mean of the logs");
  near(await result(page, "sdlog"), r.sdlog, 1e-14, "SD of the logs");
  assert.equal(await result(page, "n"), 15);
  assert.equal(await page.locator('[data-result="lcl"]').count(), 0, "no lower limit asked for");
  await page.locator("#results-body").getByText(/the data show that the mean is below the action level 12/).waitFor();
  // The plots: one point a measurement, the curve of H with the sample marked.
  assert.equal(await page.locator("#qq-plot circle").count(), 15);
  await page.locator("#h-plot path.curve-upper").waitFor();
  assert.equal(await page.locator("#h-plot circle.mark").count(), 1);
  // The report and the CSV.
  await page.getByRole("button", { name: "Copy report" }).click();
  await page.getByText("Report copied.").waitFor();
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  const version = readFileSync(join(root, "DESCRIPTION"), "utf8").match(/^Version:\s*(\S+)/m)[1];
  assert.match(copied, new RegExp(`Velbrook ${version.replace(/\./g, "\\.")}`));
  assert.match(copied, /95% upper confidence limit for the mean: 10\.95848/);
  assert.match(copied, /15 measurements pasted/);
  const [download] = await Promise.all([page.waitForEvent("download"),
                                        page.getByRole("button", { name: "Download CSV" }).click()]);
  const csv = readFileSync(await download.path(), "utf8").trim().split("\n");
  assert.equal(csv.length, 2);
  assert.equal(Number(csv[1].split(",")[8]), await result(page, "ucl"));
  const box = await page.locator("#results").evaluate((node) => {
    const r = node.getBoundingClientRect();  // on the page, not in the window
    return { x: r.x + scrollX, y: r.y + scrollY, width: r.width, height: r.height };
  });
  await page.screenshot({ path: join(build, "web-test", "results.png"), fullPage: true,
                          clip: { x: box.x - 16, y: box.y - 8, width: box.width + 32, height: box.height + 16 } });
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("the lower limit and the two-sided interval on the data, as R gives them", async () => {
  const page = await open();
  await pasteExample(page);
  await field(page, "Confidence level").fill("0.9");
  await field(page, "Interval").selectOption("lower");
  await field(page, "Action level (optional)").fill("6");
  await compute(page);
  near(await result(page, "lcl"), R.data_greater.lcl, 1e-12, "lower limit");
  near(await result(page, "p-value"), R.data_greater.p, 1e-9, "p-value, greater");
  await field(page, "Confidence level").fill("99%");
  await field(page, "Interval").selectOption("equal-tailed");
  await field(page, "Action level (optional)").fill("9");
  await compute(page);
  near(await result(page, "lcl"), R.data_two_sided.lcl, 1e-12, "two-sided lower limit");
  near(await result(page, "ucl"), R.data_two_sided.ucl, 1e-12, "two-sided upper limit");
  near(await result(page, "p-value"), R.data_two_sided.p, 1e-9, "p-value, two-sided");
  await page.close();
});

test("summaries, on the log scale and as geometric mean and SD, give land_ci_summary's numbers", async () => {
  const page = await open();
  await choose(page, "Summaries (n, mean, SD)");
  await field(page, "Sample size n").fill("15");
  await field(page, "Mean of the logs").fill("2.0767");
  await field(page, "SD of the logs").fill("0.4272");
  await field(page, "Action level (optional)").fill("12");
  await compute(page);
  assert.equal(await page.locator('[data-result="ucl"]').textContent(), "10.97455");
  near(await result(page, "ucl"), R.summary_less.ucl, 1e-14, "upper limit");
  near(await result(page, "p-value"), R.summary_less.p, 1e-9, "p-value");
  near(await result(page, "estimate"), R.summary_less.estimate, 1e-14, "estimate");
  assert.equal(await page.locator('[data-result="h"]').textContent(), "1.993703");
  assert.equal(await page.locator("#qq-plot circle").count(), 0, "no Q-Q plot without data");

  await choose(page, "Geometric mean and geometric SD");
  await field(page, "Geometric mean").fill("8");
  await field(page, "Geometric SD").fill("1.5");
  await field(page, "Confidence level").fill("0.9");
  await field(page, "Interval").selectOption("equal-tailed");
  await field(page, "Action level (optional)").fill("6");
  await compute(page);
  const g = R.summary_geometric;
  near(await result(page, "lcl"), g.lcl, 1e-13, "lower limit");
  near(await result(page, "ucl"), g.ucl, 1e-13, "upper limit");
  near(await result(page, "p-value"), g.p, 1e-9, "p-value");
  await page.close();
});

test("a CSV file of two groups gives one row of results for each", async () => {
  const page = await open();
  await choose(page, "CSV file with groups");
  const lines = ["well,concentration"];
  CONCENTRATIONS.forEach((v, i) => lines.push(`${i < 8 ? "A" : "B"},${v}`));
  await field(page, "CSV file").setInputFiles({
    name: "wells.csv", mimeType: "text/csv", buffer: Buffer.from(lines.join("\n")),
  });
  await page.locator("#value-column option").first().waitFor({ state: "attached" });
  assert.equal(await field(page, "Group column").inputValue(), "0");
  assert.equal(await field(page, "Value column").inputValue(), "1");
  await compute(page);
  const rows = page.locator("tr[data-group]");
  await rows.first().waitFor();
  assert.equal(await rows.count(), 2);
  for (const [group, r] of [["A", R.group_a], ["B", R.group_b]]) {
    const row = page.locator(`tr[data-group="${group}"]`);
    assert.equal(await result(page, "n", row), group === "A" ? 8 : 7);
    near(await result(page, "ucl", row), r.ucl, 1e-12, `group ${group}`);
  }
  await page.close();
});

// Each bad input: its message in the alert beside the field, and no result on the screen.
test("bad input: the message beside the field, and no result left on the screen", async () => {
  const page = await open();
  const cases = [
    ["measurements", "8.12\n7.32\n4.82\nn.d.\n5", "measurement 4 (line 4): 'n.d.' is not a number"],
    ["measurements", "1\n2\n3\n4\n5\n6\n0", "all measurements must be positive: measurement 7 (line 7) is 0"],
    // Values on one line are named by their position, as R names x[3].
    ["measurements", "0.82 3.9 0 12.6", "all measurements must be positive: measurement 3 (line 1) is 0"],
    ["measurements", "0.82 3.9 NA 12.6", "measurement 3 (line 1): 'NA' is not a number"],
    ["measurements", "0.82\n3.9\n<0\n12.6", "measurement 3 (line 3): the detection limit of '<0' must be a positive finite number"],
    ["measurements", "<1\n<1\n3.9\n12.6", "at least 3 detected values are needed beside the 2 below a detection limit; only 2 were given"],
    ["measurements", "4.2\n5.1", "at least 3 measurements are needed"],
    ["measurements", "3\n3\n3\n3", "all 4 measurements are equal"],
    ["conf", "1.5", "the confidence level must lie strictly between 0 and 1"],
    ["action", "-2", "the action level must be a positive number"],
    // A comma that may separate thousands, and a number that rounds to 0.
    ["action", "12,000", "the action level: '12,000' could be 12000 (with a thousands separator) or 12.000 (with a decimal comma)"],
    ["measurements", "1,000\n2,500\n3,200", "every comma is followed by three digits, so none tells a thousands separator from a decimal comma"],
    ["measurements", "1\n1e-400\n3", "measurement 2 (line 2): '1e-400' is too small to be a measurement: it rounds to 0 in double precision"],
  ];
  for (const [id, text, want] of cases) {
    // A good result first, so that a stale one would show.
    await pasteExample(page);
    await field(page, "Confidence level").fill("0.95");
    await field(page, "Action level (optional)").fill("");
    await compute(page);
    await page.locator('[data-result="ucl"]').waitFor();
    await page.locator(`#${id}`).fill(text);
    await compute(page);
    const alert = page.locator(`#${id}-error[role="alert"]`);
    await alert.filter({ hasText: want }).waitFor();
    assert.equal(await page.locator(`#${id}`).getAttribute("aria-invalid"), "true");
    assert.equal(await page.locator("[data-result]").count(), 0, `${want}: a result is left`);
    assert.ok(await page.locator("#results").isHidden());
  }
  // Summaries and CSV text name their field too.
  await choose(page, "Summaries (n, mean, SD)");
  await field(page, "Sample size n").fill("15");
  await choose(page, "Geometric mean and geometric SD");
  await field(page, "Geometric mean").fill("8");
  await field(page, "Geometric SD").fill("0.5");
  await field(page, "Confidence level").fill("0.95");
  await compute(page);
  await page.locator("#summary-gsd-error").filter({ hasText: "greater than 1" }).waitFor();
  await choose(page, "CSV file with groups");
  await field(page, "CSV text").fill("site,conc\nA,1\nA,2\nA,n.d.\n");
  await compute(page);
  await page.locator("#csv-text-error").filter({ hasText: "line 4: 'n.d.' is not a number" }).waitFor();
  assert.equal(await page.locator("[data-result]").count(), 0);
  await page.close();
});

test("a limit beyond the method's reach is said in words, with the core's cause", async () => {
  const page = await open();
  await choose(page, "Summaries (n, mean, SD)");
  await field(page, "Sample size n").fill("3");
  await field(page, "Mean of the logs").fill("0");
  await field(page, "SD of the logs").fill("6");
  await field(page, "Confidence level").fill("0.999");
  await compute(page);
  await page.locator("#results-body .note").filter({
    hasText: `The upper limit ${cause("beyond_reach")} for n = 3 and an SD of the logs of 6 ` +
      "at confidence 0.999, so it is not given.",
  }).waitFor();
  assert.equal(await page.locator('[data-result="ucl"]').textContent(), "not given");
  await page.close();
});

test("Cancel ends long work at once, and the page answers the next click", async () => {
  const page = await open();
  // 5,000 groups of the two-sided UMPU interval, about a minute of work, with progress. A
  // worker left running would keep the next request waiting past the test's timeouts.
  const lines = ["group,value"];
  for (let g = 0; g < 5000; g++) for (const v of groupValues(g)) lines.push(`g${g},${v}`);
  await choose(page, "CSV file with groups");
  await field(page, "CSV file").setInputFiles({
    name: "many.csv", mimeType: "text/csv", buffer: Buffer.from(lines.join("\n")),
  });
  await page.locator("#value-column option").first().waitFor({ state: "attached" });
  await field(page, "Interval").selectOption("umpu");
  await field(page, "Action level (optional)").fill("5");
  await compute(page);
  await page.locator("#limits-progress .progress-text").filter({ hasText: / of 5000$/ }).waitFor();
  const cancel = page.getByRole("button", { name: "Cancel" });
  await cancel.click();
  await page.getByText("Cancelled.").waitFor();
  assert.ok(await cancel.isHidden());
  assert.equal(await page.locator("[data-result]").count(), 0);
  // The next request runs on a fresh worker.
  await pasteExample(page);
  await field(page, "Interval").selectOption("upper");
  await field(page, "Action level (optional)").fill("");
  await compute(page);
  near(await result(page, "ucl"), R.data_less.ucl, 1e-12, "upper limit after Cancel");
  await page.close();
});

test("the omit choice leaves out entries that are not numbers and says which", async () => {
  const page = await open();
  const text = [...CONCENTRATIONS.slice(0, 2), "NA", ...CONCENTRATIONS.slice(2, 9), "n.d.",
                ...CONCENTRATIONS.slice(9)].join("\n");
  await choose(page, "Type or paste measurements");
  await field(page, "Measurements").fill(text);
  await compute(page);
  await page.locator("#measurements-error").filter({ hasText: "measurement 3 (line 3): 'NA' is not a number" }).waitFor();
  await page.getByLabel(/Leave out entries that are not numbers/).check();
  await compute(page);
  // The 15 concentrations that remain: R's limit for them.
  near(await result(page, "ucl"), R.data_less.ucl, 1e-12, "upper limit without the NA and n.d.");
  assert.equal(await result(page, "n"), 15);
  await page.locator(".summary-line").filter({
    hasText: "15 measurements pasted; left out, as not numbers: 'NA' (measurement 3, line 3), 'n.d.' (measurement 11, line 11)",
  }).waitFor();
  // A link keeps the choice.
  assert.match(page.url(), /&omit=1/);
  const again = await open(page.url().slice(server.url.length));
  near(await result(again, "ucl"), R.data_less.ucl, 1e-12, "upper limit from the link");
  assert.ok(await again.getByLabel(/Leave out entries that are not numbers/).isChecked());
  await again.close();
  // A value below a detection limit is not left out: it is a non-detect.
  await field(page, "Measurements").fill(`${text}\n<0.5`);
  await compute(page);
  await page.locator(".summary-line").filter({ hasText: "16 measurements pasted, 1 of them below a detection limit; left out" }).waitFor();
  await page.close();
});

// The limit heads the results, with its level and side in words; after Compute it is in the
// window and has the focus, so that a screen reader reads it. Before, the results started
// at y = 799 of a 900-pixel window and the limit lay below it.
test("the limit is the headline of the results, in view and focused, on a desktop and a phone", async () => {
  const screens = [["desktop", { width: 1280, height: 900 }], ["phone", { width: 390, height: 844 }]];
  const digits = (x) => String(Number(x.toPrecision(7)));
  for (const [name, viewport] of screens) {
    const page = await open();
    await page.setViewportSize(viewport);
    const headline = page.locator("#headline");
    const cases = [
      [{}, `95% upper confidence limit for the mean: ${digits(R.data_less.ucl)}`],
      [{ conf: "0.9", interval: "lower" }, `90% lower confidence limit for the mean: ${digits(R.data_greater.lcl)}`],
      [{ conf: "99%", interval: "equal-tailed" }, "99% equal-tailed two-sided confidence interval for the mean: " +
        `${digits(R.data_two_sided.lcl)} to ${digits(R.data_two_sided.ucl)}`],
    ];
    for (const [settings, want] of cases) {
      await page.evaluate(() => scrollTo(0, 0));
      await pasteExample(page);
      await field(page, "Confidence level").fill(settings.conf ?? "0.95");
      await field(page, "Interval").selectOption(settings.interval ?? "upper");
      await field(page, "Action level (optional)").fill("12");
      await compute(page);
      await headline.locator("[data-result]").first().waitFor();
      assert.equal(await headline.textContent(), want, name);
      const state = await page.evaluate(() => {
        const box = document.getElementById("headline").getBoundingClientRect();
        const first = document.getElementById("results-heading").nextElementSibling;
        return { focused: document.activeElement.id, top: box.top, bottom: box.bottom,
                 height: innerHeight, first: first.id };
      });
      assert.equal(state.focused, "headline", `${name}: the focus`);
      assert.ok(state.top >= 0 && state.bottom <= state.height,
                `${name}: the headline lies at ${state.top} to ${state.bottom} of ${state.height}`);
      assert.equal(state.first, "headline", `${name}: the headline comes first`);
    }
    // The first case again, for the screenshot of what a user sees after Compute.
    await page.evaluate(() => scrollTo(0, 0));
    await field(page, "Interval").selectOption("upper");
    await field(page, "Confidence level").fill("0.95");
    await compute(page);
    await headline.locator("[data-result]").waitFor();
    await page.locator("#h-plot path.curve-upper").waitFor();
    await page.screenshot({ path: join(build, "web-test", `${name}.png`) });
    // A plan's answer too: in view and focused.
    await plan(page, { gsd: "2", ratio: "0.5", n: "10" });
    const sentence = page.locator("#plan-results .sentence");
    await sentence.waitFor();
    assert.ok(await sentence.evaluate((node) => node === document.activeElement &&
      node.getBoundingClientRect().bottom <= innerHeight), `${name}: the plan's answer`);
    await page.close();
  }
});

// The exposure statistics against independent references: the 40-digit factors and
// exceedance limits of tests/native/data/reference.csv (from the chi-square mixture).
const K_15 = 2.566000423490454940;     // K(15, 0.95, 0.95): the 95th percentile's limit
const U_T_15 = 1.916527295017930135;   // K(15, 0.95, 0.70): EN 689's U_T for 15 results
const K_15_90 = 2.068372099292308;     // K(15, 0.9, 0.95)
// n = 100, mean of the logs -0.25, SD 0.5: the 95% upper limit of the fraction above 1.
const EXCEEDANCE_100 = 0.3728616633676525940;

test("the exposure statistics: the percentile, the exceedance fraction and EN 689, in sentences, EN 689 first; screenshots", async () => {
  for (const [name, viewport] of [["desktop", { width: 1280, height: 900 }],
                                  ["phone", { width: 390, height: 844 }]]) {
    const page = await open();
    await page.setViewportSize(viewport);
    await pasteExample(page);
    await field(page, "Action level (optional)").fill("12");
    await compute(page);
    const block = page.locator("#results-body .exposure");
    await block.locator('[data-result="en689"]').waitFor();
    const meanlog = await result(page, "meanlog");
    const sdlog = await result(page, "sdlog");
    near(await result(page, "percentile_ucl"), Math.exp(meanlog + K_15 * sdlog), 1e-13,
         "the 95th percentile's upper limit");
    // The estimates are R's exp(meanlog + qnorm(0.95) sdlog) and pnorm((meanlog - log 12)/sdlog);
    // the fraction's upper limit lies above it.
    near(await result(page, "percentile"), R.normal.p95, 1e-14, "the 95th percentile");
    const fraction = await result(page, "exceedance");
    near(fraction, R.normal.fraction12, 1e-13, "the fraction above 12");
    assert.ok(await result(page, "exceedance_ucl") > fraction);
    // EN 689 decides non-compliance at 12 (U_R = 0.953 < U_T = 1.917), and its sentence comes
    // first in the block, read as a sentence that starts with the decision.
    const sentences = await block.locator(".sentence").allTextContents();
    assert.equal(sentences.length, 3);
    assert.match(sentences[0], /^EN 689, statistical test: non-compliance\. With 15 results and the action level 12 as the OELV, the upper 70% tolerance limit of the 95th percentile, ([\d.]+), exceeds the OELV/);
    near(Number(sentences[0].match(/percentile, ([\d.]+),/)[1]), Math.exp(meanlog + U_T_15 * sdlog),
         5e-4, "the tolerance limit, to its four digits");
    assert.match(sentences[1], /^An estimated [\d.]+% of exposures exceed the action level 12/);
    assert.match(sentences[2], /^The 95th percentile is estimated at [\d.]+; at 95% confidence it is at most [\d.]+\.$/);
    assert.equal(await page.locator('[data-result="en689"]').getAttribute("data-value"), "non-compliance");
    // The Q-Q plot has its line at the action level, the line the fitted points cross.
    await page.locator("#qq-plot line.action-line").waitFor({ state: "attached" });
    assert.match(await page.locator("#qq-plot svg").getAttribute("aria-label"), /with a line at the action level 12$/);
    await page.locator("#h-plot path.curve-upper").waitFor();
    await block.scrollIntoViewIfNeeded();
    await page.screenshot({ path: join(build, "web-test", `exposure-${name}.png`) });
    // At 30 the data comply; without an action level only the percentile is given.
    await field(page, "Action level (optional)").fill("30");
    await compute(page);
    await page.locator('[data-result="en689"][data-value="compliance"]').waitFor();
    await field(page, "Action level (optional)").fill("");
    await compute(page);
    await page.locator('[data-result="percentile_ucl"]').waitFor();
    assert.equal(await page.locator('[data-result="en689"], [data-result^="exceedance"]').count(), 0);
    assert.equal(await page.locator("#qq-plot line.action-line").count(), 0);
    assert.deepEqual(page.errors, []);
    await page.close();
  }
});

test("the exposure statistics from summaries and from a link, the percentile as a setting", async () => {
  // The percentile's level is a setting, kept in the link like the others.
  const page = await open();
  await pasteExample(page);
  await field(page, "Percentile").fill("0.9");
  await compute(page);
  const meanlog = await result(page, "meanlog");
  const sdlog = await result(page, "sdlog");
  near(await result(page, "percentile_ucl"), Math.exp(meanlog + K_15_90 * sdlog), 1e-13, "90th");
  await page.locator("#results-body .exposure").getByText(/^The 90th percentile is estimated at/).waitFor();
  const link = page.url();
  assert.match(link, /&percentile=0\.9(&|$)/);
  await page.close();
  const again = await open(link.slice(server.url.length));
  assert.equal(await field(again, "Percentile").inputValue(), "0.9");
  near(await result(again, "percentile_ucl"), Math.exp(meanlog + K_15_90 * sdlog), 1e-13, "from the link");
  await again.close();
  // Summaries: the exceedance fraction's limit against its reference; EN 689's preliminary
  // test of 4 results cannot be taken from summaries, and says so.
  const typed = await open("#tab=limits&source=summary&scale=log&n=100&meanlog=-0.25&sdlog=0.5" +
                           "&conf=0.95&interval=upper&action=1");
  near(await result(typed, "exceedance_ucl"), EXCEEDANCE_100, 1e-13, "fraction above 1");
  // U_R = (log 1 + 0.25)/0.5 = 0.5, below U_T(100) = 1.733.
  assert.equal(await typed.locator('[data-result="en689"]').getAttribute("data-value"), "non-compliance");
  await typed.close();
  const few = await open("#tab=limits&source=summary&scale=log&n=4&meanlog=0&sdlog=1&conf=0.95" +
                         "&interval=upper&action=10");
  await few.locator("#results-body .exposure").getByText(
    "EN 689, preliminary test: no decision. With 4 results the test compares each result with " +
    "the OELV, so it needs the results themselves, not their summaries.").waitFor();
  await few.close();
  // A bad level is refused beside its field.
  const bad = await open();
  await pasteExample(bad);
  await field(bad, "Percentile").fill("95");
  await compute(bad);
  await bad.locator('#percentile-error[role="alert"]').filter({
    hasText: "the percentile's level must lie strictly between 0 and 1" }).waitFor();
  await bad.close();
});

test("a CSV of groups gives each group's exposure statistics and counts EN 689's decisions", async () => {
  const page = await open();
  await choose(page, "CSV file with groups");
  const lines = ["well,concentration"];
  CONCENTRATIONS.forEach((v, i) => lines.push(`${i < 8 ? "A" : "B"},${v}`));
  lines.push("C,0.2", "C,0.99", "C,0.5");
  await field(page, "CSV text").fill(lines.join("\n"));
  await page.locator("#value-column option").first().waitFor({ state: "attached" });
  await field(page, "Action level (optional)").fill("10");
  await compute(page);
  await page.locator("tr[data-group]").first().waitFor();
  const decisions = {};
  for (const group of ["A", "B", "C"]) {
    decisions[group] = await page.locator(`tr[data-group="${group}"] [data-result="en689"]`)
      .getAttribute("data-value");
  }
  // C: 3 results all below 0.1 x 10 comply by the preliminary test.
  assert.equal(decisions.C, "compliance");
  const count = Object.values(decisions).filter((d) => d === "compliance").length;
  await page.getByText(new RegExp(`^EN 689 against the action level 10 as the OELV: of the 3 ` +
                                  `groups, ${count} compl`)).waitFor();
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The text of each fixed choice fits its select on a phone: none is cut off. Each option's
// text, measured in the select's own font, against the width inside its padding less the
// arrow's.
test("on a 390 px phone every choice of the fixed selects shows in full", async () => {
  const page = await open();
  await page.setViewportSize({ width: 390, height: 844 });
  for (const tab of ["Confidence limits", "Planning"]) {
    await page.getByRole("tab", { name: tab }).click();
    const cut = await page.evaluate(() => {
      const ARROW = 24;  // Chromium draws the menu arrow inside the select, about 20 px
      const context = document.createElement("canvas").getContext("2d");
      const out = [];
      for (const select of document.querySelectorAll("[role=tabpanel]:not([hidden]) select")) {
        if (select.closest("[hidden]") || select.options.length === 0 ||
            select.id === "group-column" || select.id === "value-column") continue;
        const style = getComputedStyle(select);
        context.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
        const room = select.clientWidth - parseFloat(style.paddingLeft) -
                     parseFloat(style.paddingRight) - ARROW;
        for (const option of select.options) {
          const width = context.measureText(option.text).width;
          if (width > room) out.push(`${select.id}: '${option.text}' is ${width} px in ${room}`);
        }
      }
      return out;
    });
    assert.deepEqual(cut, [], tab);
  }
  await page.close();
});

// A control of the planning panel by its visible label.
function planField(page, label) {
  return page.locator("#panel-planning").getByLabel(label, { exact: true });
}

async function plan(page, { side = "less", gsd, ratio, conf = "0.95", n, power }) {
  await page.getByRole("tab", { name: "Planning" }).click();
  await planField(page, "The test should show that the mean is").selectOption(side);
  await planField(page, "Geometric SD (a guess)").fill(gsd);
  await planField(page, "True mean / action level").fill(ratio);
  await planField(page, "Confidence level").fill(conf);
  if (n !== undefined) {
    await page.getByRole("radio", { name: "Power for a sample size" }).check();
    await planField(page, "Sample size n").fill(n);
  } else {
    await page.getByRole("radio", { name: "Smallest sample size for a power" }).check();
    await planField(page, "Target power").fill(power);
  }
  await page.getByRole("button", { name: "Compute", exact: true }).click();
}

test("planning: the power for n and the smallest n for a power, as power_land_test() gives them", async () => {
  const page = await open();
  const results = page.locator("#plan-results");
  await plan(page, { gsd: "2", ratio: "0.5", n: "10" });
  near(await result(page, "power", results), R.power_less.power, 1e-8, "power, less");
  await results.getByText(/shows the mean below the action level with probability 0\.6468/).waitFor();
  await plan(page, { gsd: "2", ratio: "0.5", power: "0.8" });
  assert.equal(await result(page, "n", results), R.n_less.n);
  near(await result(page, "power", results), R.n_less.power, 1e-8, "power reached, less");
  await results.getByText(/smallest sample that reaches a power of 0\.8 has 14 measurements\./).waitFor();
  await plan(page, { side: "greater", gsd: "2", ratio: "2", conf: "0.9", n: "10" });
  near(await result(page, "power", results), R.power_greater.power, 1e-8, "power, greater");
  // Bad plans: the message beside the field, no result.
  const bad = [
    [{ gsd: "0.8", ratio: "0.5", n: "10" }, "plan-gsd", "the geometric SD must be a number greater than 1"],
    [{ gsd: "2", ratio: "1.2", power: "0.8" }, "plan-ratio", "the ratio must be below 1"],
    [{ gsd: "2", ratio: "0.5", n: "2.5" }, "plan-n", "the sample size must be a whole number of at least 3"],
    [{ gsd: "2", ratio: "0.5", power: "1" }, "plan-power", "the target power must lie strictly between 0 and 1"],
  ];
  for (const [form, id, want] of bad) {
    await plan(page, form);
    await page.locator(`#${id}-error[role="alert"]`).filter({ hasText: want }).waitFor();
    assert.equal(await results.locator("[data-result]").count(), 0, want);
  }
  // No sample size up to 10,000: said in words (the search ends at once, on the power's bound).
  await plan(page, { gsd: "3", ratio: "0.99", power: "0.9" });
  await results.getByText(/No sample size up to 10,000 reaches a power of 0\.9/).waitFor();
  await page.close();
});

test("Cancel stops a long sample-size search, and the page answers the next click", async () => {
  const page = await open();
  // Some 25 s of search that ends finding no n up to 10,000.
  await plan(page, { gsd: "3", ratio: "0.93", conf: "0.999", power: "0.99" });
  const cancel = page.getByRole("button", { name: "Cancel" });
  await page.locator("#plan-progress .progress-text").filter({ hasText: /computing, \d/ }).waitFor();
  await cancel.click();
  await page.locator("#plan-status").filter({ hasText: "Cancelled." }).waitFor();
  assert.ok(await cancel.isHidden());
  assert.equal(await page.locator("#plan-results [data-result]").count(), 0);
  // A worker still searching would hold this answer back past the timeout.
  await plan(page, { gsd: "2", ratio: "0.5", n: "10" });
  await page.locator('#plan-results [data-result="power"]').waitFor({ timeout: 10000 });
  near(await result(page, "power", page.locator("#plan-results")), R.power_less.power, 1e-8,
       "power after Cancel");
  await page.close();
});

test("the fragment holds the form: a link reproduces its result", async () => {
  const page = await open();
  await pasteExample(page);
  await field(page, "Action level (optional)").fill("12");
  await compute(page);
  const ucl = await result(page, "ucl");
  const p = await result(page, "p-value");
  const link = page.url();
  assert.match(link, /#tab=limits&source=raw&data=8\.12%0A7\.32/);
  await page.close();
  const again = await open(link.slice(server.url.length));
  assert.equal(await result(again, "ucl"), ucl);
  assert.equal(await result(again, "p-value"), p);
  assert.equal(await field(again, "Action level (optional)").inputValue(), "12");
  await again.close();
  // A link written by hand: geometric summaries, a two-sided interval at 90%.
  const typed = await open("#tab=limits&source=summary&scale=geometric&n=15&gm=8&gsd=1.5" +
                           "&conf=0.9&interval=equal-tailed&action=6");
  near(await result(typed, "ucl"), R.summary_geometric.ucl, 1e-13, "upper limit from a link");
  near(await result(typed, "p-value"), R.summary_geometric.p, 1e-9, "p-value from a link");
  await typed.close();
  // And a plan.
  const planned = await open("#tab=planning&plan=n&side=less&gsd=2&ratio=0.5&conf=0.95&power=0.8");
  assert.equal(await result(planned, "n", planned.locator("#plan-results")), R.n_less.n);
  await planned.close();
});

// Values the plots once failed on: near-equal measurements, whose axis of logs spans a few
// units in the last place (its ticks looped until the array of them burst), and 200,000
// measurements (spread into Math.min, they overflowed the call stack). Both plots are drawn
// and nothing is thrown.
test("both plots are drawn for near-equal measurements and for 200,000 of them", async () => {
  const page = await open();
  const many = Array.from({ length: 200000 },
                          (_, i) => CONCENTRATIONS[i % 15] * (1 + (i % 997) / 1e4)).join("\n");
  for (const [text, n] of [["20\n20.00000000000001\n20.00000000000002", 3], [many, 200000]]) {
    // As a paste puts it there: typing 2 MB into the text area would take minutes.
    await field(page, "Measurements").evaluate((area, value) => {
      area.value = value;
      area.dispatchEvent(new Event("input", { bubbles: true }));
    }, text);
    await compute(page);
    await page.locator('[data-result="ucl"]').waitFor();
    assert.equal(await result(page, "n"), n);
    await page.locator("#h-plot path.curve-upper").waitFor();
    assert.equal(await page.locator("#qq-plot svg").getAttribute("aria-label"),
                 `Normal Q-Q plot of the ${n} logs`);
    const points = await page.locator("#qq-plot circle").count();
    assert.ok(n === 3 ? points === 3 : points > 100 && points <= 2002, `${points} points of ${n}`);
    // The labels of the axis of the logs, right-aligned beside it: a few, and each its own.
    const labels = await page.locator('#qq-plot text.tick[text-anchor="end"]').allTextContents();
    assert.ok(labels.length >= 3 && new Set(labels).size === labels.length, `ticks ${labels}`);
  }
  near(await result(page, "ucl"), R.many.ucl, 1e-12, "upper limit of the 200,000");
  assert.deepEqual(page.errors, []);
  await page.close();
});

// A file larger than the page shows goes to the worker as a file: the text area stays empty
// and says so, the columns are proposed and the groups computed from the file itself.
test("a CSV file too large to show is read by the worker, not put in the page", async () => {
  const lines = ["well,concentration"];
  for (let r = 0; r < LARGE_REPEATS; r++) {
    for (const v of CONCENTRATIONS) lines.push(`A,${v}`, `B,${2 * v}`);
  }
  const file = join(build, "web-test", "large.csv");
  writeFileSync(file, `${lines.join("\n")}\n`);
  const page = await open();
  await choose(page, "CSV file with groups");
  await field(page, "CSV file").setInputFiles(file);
  await page.locator("#csv-file-note").filter({ hasText: "The file 'large.csv' (1.3 MB) is used as it is" }).waitFor();
  assert.equal(await field(page, "CSV text").inputValue(), "");
  await page.locator("#value-column option").first().waitFor({ state: "attached" });
  assert.equal(await field(page, "Group column").inputValue(), "0");
  assert.equal(await field(page, "Value column").inputValue(), "1");
  await compute(page);
  for (const [group, r] of [["A", R.large_a], ["B", R.large_b]]) {
    const row = page.locator(`tr[data-group="${group}"]`);
    assert.equal(await result(page, "n", row), 15 * LARGE_REPEATS);
    near(await result(page, "ucl", row), r.ucl, 1e-12, `group ${group} of the large file`);
  }
  await page.locator(".summary-line").filter({ hasText: `CSV file 'large.csv', ${30 * LARGE_REPEATS} measurements in 2 groups` }).waitFor();
  // A link cannot carry the file, and says so.
  await page.locator("#limits-status").filter({ hasText: "The data come from a file" }).waitFor();
  assert.doesNotMatch(page.url(), /csv=/);
  // Typing uses the text typed instead.
  await field(page, "CSV text").fill("site,conc\nA,1\nA,2\nA,4\n");
  assert.equal(await page.locator("#csv-file-note").textContent(), "");
  await compute(page);
  await page.locator(".summary-line").filter({ hasText: "CSV, 3 measurements in 1 group" }).waitFor();
  assert.equal(await result(page, "n"), 3);
  await page.close();
});

// A table of many groups holds a page of rows at a time: 250 groups are three pages, each
// with the plot choice of its own groups, under one sentence that counts the groups whose
// p-value shows the mean below the action level.
test("a table of many groups shows a page of rows at a time; screenshots of it and of an error", async () => {
  const lines = ["group,value"];
  for (let g = 0; g < 250; g++) for (const v of groupValues(g)) lines.push(`g${g},${v}`);
  const page = await open();
  await page.setViewportSize({ width: 1280, height: 900 });
  await choose(page, "CSV file with groups");
  await field(page, "CSV text").fill(lines.join("\n"));
  await field(page, "Action level (optional)").fill("100");
  await compute(page);
  const rows = page.locator("tr[data-group]");
  const pager = page.locator(".pager-text");
  const pages = [["Groups 1 to 100 of 250", "g0", 100], ["Groups 101 to 200 of 250", "g100", 100],
                 ["Groups 201 to 250 of 250", "g200", 50]];
  const pValues = [];
  for (const [i, [text, first, count]] of pages.entries()) {
    if (i > 0) await page.getByRole("button", { name: "Next 100" }).click();
    await pager.filter({ hasText: text }).waitFor();
    assert.equal(await rows.count(), count, text);
    assert.equal(await rows.first().getAttribute("data-group"), first, text);
    assert.equal(await page.locator("#plot-group option").count(), count, text);
    assert.equal(await page.locator("#plot-group option").first().textContent(), first, text);
    pValues.push(...(await rows.locator('[data-result="p-value"]').evaluateAll(
      (nodes) => nodes.map((node) => Number(node.dataset.value)))));
    if (i === 1) {
      near(await result(page, "ucl", page.locator('tr[data-group="g150"]')), R.group_g150.ucl,
           1e-12, "group g150, on the second page");
      await page.screenshot({ path: join(build, "web-test", "table-desktop.png") });
    }
  }
  assert.ok(await page.getByRole("button", { name: "Next 100" }).isDisabled());
  const shown = pValues.filter((p) => p < 0.05).length;
  assert.ok(shown > 0 && shown < 250, `${shown} groups`);
  // Every group has 4 results, some above 0.15 x 100 and none above 100: EN 689's
  // preliminary test asks each for more measurements.
  assert.deepEqual(await page.locator("#results-body .sentence").allTextContents(),
                   ["At the 95% level the data show that the mean is below the action level 100 " +
                    `in ${shown} of the 250 groups (those with a p-value below 0.05).`,
                    "EN 689 against the action level 100 as the OELV: of the 250 groups, 250 need " +
                    "more measurements."]);
  await page.getByRole("button", { name: "Previous 100" }).click();
  await pager.filter({ hasText: "Groups 101 to 200 of 250" }).waitFor();
  await page.setViewportSize({ width: 390, height: 844 });
  await page.locator("#group-rows").scrollIntoViewIfNeeded();
  await page.screenshot({ path: join(build, "web-test", "table-phone.png") });
  // An error, as a user sees it after Compute, on a phone and a desktop.
  await choose(page, "Type or paste measurements");
  await field(page, "Measurements").fill("0.82 3.9 0 12.6");
  for (const [name, viewport] of [["phone", { width: 390, height: 844 }], ["desktop", { width: 1280, height: 900 }]]) {
    await page.setViewportSize(viewport);
    await compute(page);
    await page.locator("#measurements-error").filter({ hasText: "measurement 3 (line 1) is 0" }).waitFor();
    await page.screenshot({ path: join(build, "web-test", `error-${name}.png`) });
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

// A group named as a formula, in a file or in a shared link, is downloaded as text.
test("a group named as a formula, from a link, is written to the CSV as text", async () => {
  const name = '"=HYPERLINK(""http://example.invalid"",""open"")"';
  const csv = `site,conc\n${name},1\n${name},2\n${name},4\nB,1\nB,3\nB,4\n`;
  const page = await open(`#${new URLSearchParams({ tab: "limits", source: "csv", csv, group: "site", value: "conc" })}`);
  const row = page.locator("tr[data-group]").first();
  await row.waitFor();
  assert.equal(await row.locator("th").textContent(), '=HYPERLINK("http://example.invalid","open")');
  const [download] = await Promise.all([page.waitForEvent("download"),
                                        page.getByRole("button", { name: "Download CSV" }).click()]);
  const written = readFileSync(await download.path(), "utf8").split("\n")[1];
  assert.ok(written.startsWith(`"'=HYPERLINK(""http://example.invalid"",""open"")",3,`), written);
  await page.close();
});

// A link is followed only where each of its choices is one the page offers; a value from
// a link never goes into a selector.
test("a link with a choice the page does not offer is refused, named, and nothing is computed", async () => {
  const cases = [
    ['#tab=limits&source=raw"]&data=1%0A2%0A3', "limits-status",
     `The link asks for source 'raw"]', which is not one of: raw, csv, summary. Nothing was computed from it.`],
    ["#tab=limits&source=raw&data=1%0A2%0A3&interval=bogus", "limits-status",
     "The link asks for interval 'bogus', which is not one of: upper, lower, equal-tailed, umpu."],
    ["#tab=planning&plan=power&side=bogus&gsd=2&ratio=0.5&conf=0.95&n=10", "plan-status",
     "The link asks for side 'bogus', which is not one of: less, greater. Nothing was computed from it."],
    ["#tab=planning&plan=everything&side=less", "plan-status", "The link asks for plan 'everything', which is not one of: power, n."],
    ["#tab=results&source=raw&data=1%0A2%0A3", "limits-status", "The link asks for tab 'results', which is not one of: limits, planning."],
    ["#tab=limits&source=csv&csv=site%2Cconc%0AA%2C1%0AA%2C2%0AA%2C3&group=site&value=mass", "limits-status",
     "The link's columns (group 'site', value 'mass') are not both in the CSV's header. Nothing was computed from it."],
  ];
  for (const [fragment, status, want] of cases) {
    const page = await open(fragment);
    await page.locator(`#${status}`).filter({ hasText: want }).waitFor();
    assert.equal(await page.locator("[data-result]").count(), 0, fragment);
    assert.deepEqual(page.errors, [], fragment);
    await page.close();
  }
  // The same links with known choices compute.
  const page = await open("#tab=limits&source=csv&csv=site%2Cconc%0AA%2C1%0AA%2C2%0AA%2C4&group=site&value=conc");
  assert.equal(await result(page, "n"), 3);
  await page.close();
});

test("opened as a file, with nothing fetched from anywhere", async () => {
  const page = await browser.context.newPage();
  await page.goto(pathToFileURL(join(site, "index.html")).href);
  await page.getByRole("button", { name: /Use the example/ }).click();
  await compute(page);
  near(await result(page, "ucl"), R.data_less.ucl, 1e-12, "upper limit, page opened as a file");
  await page.close();
  // Every request of every test went to the test's own server, or stayed in the page.
  const foreign = requests.filter((url) => !url.startsWith(server.url) &&
                                           !/^(blob|data|file):/.test(url));
  assert.deepEqual(foreign, []);
});

// Non-detects typed as laboratories write them: the fit, the method and the warning, with the
// limits of the same data in Python (the same core at the same seed); the CSV's column of
// them; screenshots on a desktop and a phone.
const WORKED_TEXT = "<1\n< 1\n0.7\n1.5\nND<3\n2\n4\n5\n8\nnd < 10";
const SURVREG_WORKED = { meanlog: 0.49886683954050526, sdlog: 1.0010601977001019 };
// ROS by hand (doc/non-detects.md): the completed sample's mean and SD of the logs.
const ROS_WORKED = { meanlog: 0.550572213783591, sdlog: 0.906938310580542 };

test("non-detects: <0.5 in the box and in a CSV column, the method, the fit and the warning; screenshots", async () => {
  for (const [name, viewport] of [["desktop", { width: 1280, height: 900 }],
                                  ["phone", { width: 390, height: 844 }]]) {
    const page = await open();
    await page.setViewportSize(viewport);
    await choose(page, "Type or paste measurements");
    await field(page, "Measurements").fill(WORKED_TEXT);
    await field(page, "Action level (optional)").fill("12");
    await compute(page);
    await page.locator('#headline [data-result="ucl"]').waitFor();
    assert.match(await page.locator("#headline").textContent(),
                 /^95% upper confidence limit for the mean: [\d.]+ \(approximate, with values below a detection limit\)$/);
    assert.equal(await result(page, "nondetects"), 4);
    near(await result(page, "meanlog"), SURVREG_WORKED.meanlog, 1e-12, "the fit's mean of the logs");
    near(await result(page, "sdlog"), SURVREG_WORKED.sdlog, 1e-12, "the fit's SD of the logs");
    assert.equal(await page.locator('[data-result="method"]').getAttribute("data-value"), "mle_bootstrap");
    const warning = page.locator('[data-result="warning"]');
    assert.equal(await warning.textContent(),
                 "The upper limit is approximate: with values below a detection limit Land's method is not exact.");
    assert.equal(await warning.getAttribute("class"), "warning");
    await page.locator(".summary-line").filter({ hasText: "10 measurements pasted, 4 of them below a detection limit" }).waitFor();
    assert.ok(await page.locator("#h-plot").evaluate((node) => node.closest("figure").hidden));
    if (name === "desktop") {
      // ROS-Land: Land's limit of the sample completed by hand.
      await field(page, "Method for non-detects").selectOption("ros-land");
      await compute(page);
      await page.locator('[data-result="method"][data-value="ros_land"]').waitFor();
      near(await result(page, "ucl"), m.lognormal_ucl(10, ROS_WORKED.meanlog, ROS_WORKED.sdlog, 0.95),
           1e-12, "ROS-Land's upper limit");
      // A link keeps the method.
      assert.match(page.url(), /&method=ros-land/);
      await field(page, "Method for non-detects").selectOption("mle-bootstrap");
      // More than half of them: the warning is stronger.
      await field(page, "Measurements").fill("<2\n<2\n<2\n<2\n<2\n<2\n0.7\n2.5\n4\n9");
      await compute(page);
      await page.locator('[data-result="warning"].strong').filter({ hasText: "resting mostly on the model" }).waitFor();
      // The UMPU interval is refused with non-detects, beside its field.
      await field(page, "Interval").selectOption("umpu");
      await compute(page);
      await page.locator("#interval-error").filter({ hasText: "the UMPU interval is Land's exact one" }).waitFor();
      await field(page, "Interval").selectOption("upper");
      // A CSV with a column of them: a group with non-detects and one without.
      await choose(page, "CSV file with groups");
      await field(page, "CSV text").fill("site,conc\nA,<1\nA,0.7\nA,1.5\nA,<3\nA,2\nA,4\n" +
                                         "B,3.2\nB,1.1\nB,7.5\nB,2.4\nB,0.9\n");
      await page.locator("#value-column option").first().waitFor({ state: "attached" });
      assert.equal(await field(page, "Value column").inputValue(), "1");
      await compute(page);
      const row = page.locator('tr[data-group="A"]');
      await row.locator('[data-result="method"]').waitFor();
      assert.equal(await row.locator('[data-result="nondetects"]').getAttribute("data-value"), "2");
      assert.equal(await page.locator('tr[data-group="B"] [data-result="method"]').getAttribute("data-value"), "exact");
      await page.locator(".warning").filter({ hasText: /^Group A: The upper limit is approximate/ }).waitFor();
      // Group B is a complete sample: Land's exact limit.
      const logs = [3.2, 1.1, 7.5, 2.4, 0.9].map(Math.log);
      const ybar = logs.reduce((a, b) => a + b) / 5;
      const sd = Math.sqrt(logs.reduce((a, y) => a + (y - ybar) ** 2, 0) / 4);
      near(await result(page, "ucl", page.locator('tr[data-group="B"]')),
           m.lognormal_ucl(5, ybar, sd, 0.95), 1e-13, "group B's exact limit");
    } else {
      await page.locator("#results").scrollIntoViewIfNeeded();
    }
    await page.evaluate(() => scrollTo(0, document.getElementById("results").offsetTop - 8));
    if (name === "desktop") {
      await choose(page, "Type or paste measurements");
      await field(page, "Measurements").fill(WORKED_TEXT);
      await compute(page);
      await page.locator('#headline [data-result="ucl"]').waitFor();
    }
    await page.screenshot({ path: join(build, "web-test", `non-detects-${name}.png`) });
    assert.deepEqual(page.errors, []);
    await page.close();
  }
});
