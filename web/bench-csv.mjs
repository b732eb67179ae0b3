// Benchmark: a large CSV file in the page, in headless Chromium. Writes a CSV of about
// MEGABYTES (default 50) MB, 1,000 groups, loads it through the file input and measures,
// on the page's own clock: the time from choosing the file to the columns proposed, Compute
// and then Cancel after a second (the time from the click to "Cancelled."), Compute again
// to the results, and the longest task of the page's main thread in each stage (Chromium's
// long tasks, those over 50 ms). Run by `bash web/bench.sh csv` after make web-test; SITE
// names another build of the page to measure (default build/web).
import { writeFileSync } from "node:fs";
import { join } from "node:path";

import { build, launch, serve, site } from "./tests/helpers.mjs";

const megabytes = Number(process.env.MEGABYTES || 50);
const folder = process.env.SITE || site;
const GROUPS = 1000;

// The CSV: rows of a group name and a value with four decimals, each group's values spread.
const rows = ["site,concentration"];
let size = rows[0].length + 1;
for (let i = 0; size < megabytes * 1e6; i++) {
  const row = `site-${i % GROUPS},${(1 + ((i * 7919) % 9973) / 100).toFixed(4)}`;
  rows.push(row);
  size += row.length + 1;
}
const file = join(build, "web-bench", "large.csv");
writeFileSync(file, `${rows.join("\n")}\n`);

const server = await serve(folder);
const browser = await launch();
const page = await browser.context.newPage();
await page.goto(server.url);
// The page's clock: long tasks as they end, and the moments the bench waits for.
await page.evaluate(() => {
  window.bench = { tasks: [], marks: {} };
  new PerformanceObserver((list) => {
    for (const task of list.getEntries()) window.bench.tasks.push([task.startTime, task.duration]);
  }).observe({ type: "longtask", buffered: true });
  const mark = (name) => { window.bench.marks[name] ??= performance.now(); };
  document.getElementById("csv-file").addEventListener("change", () => mark("chosen"), true);
  new MutationObserver(() => {
    if (document.getElementById("value-column").length > 0) mark("proposed");
  }).observe(document.getElementById("value-column"), { childList: true });
  document.getElementById("limits-cancel").addEventListener("click", () => mark("cancel"), true);
  new MutationObserver(() => {
    if (document.getElementById("limits-status").textContent === "Cancelled.") mark("cancelled");
  }).observe(document.getElementById("limits-status"), { childList: true, characterData: true, subtree: true });
});
const marks = () => page.evaluate(() => window.bench.marks);

// The longest task that ended within [from, to] of the page's clock.
const longest = async (from, to) => {
  const { tasks } = await page.evaluate(() => window.bench);
  return Math.max(0, ...tasks.filter(([start, d]) => start + d >= from && start <= to)
    .map(([, d]) => d));
};
const s = (ms) => (ms < 1000 ? `${ms.toFixed(0)} ms` : `${(ms / 1000).toFixed(2)} s`);
// Chromium reports the tasks longer than 50 ms.
const task = async (from, to) => {
  const ms = await longest(from, to);
  return ms === 0 ? "none over 50 ms" : s(ms);
};
console.log(`page: ${folder}`);
console.log(`CSV: ${(size / 1e6).toFixed(1)} MB, ${rows.length - 1} rows in ${GROUPS} groups`);

await page.getByRole("radio", { name: "CSV file with groups" }).check();
await page.locator("#csv-file").setInputFiles(file);
await page.waitForFunction(() => window.bench.marks.proposed, null, { timeout: 600000, polling: 100 });
let m = await marks();
console.log(`file chosen to columns proposed: ${s(m.proposed - m.chosen)}; ` +
            `longest main-thread task meanwhile ${await task(m.chosen, m.proposed)}`);

// Compute, and Cancel once it shows (after a second), if the page lets it be clicked.
const compute = page.getByRole("button", { name: "Compute", exact: true });
const cancel = page.getByRole("button", { name: "Cancel" });
const table = page.locator("tr[data-group]").first();
await compute.click();
await page.waitForTimeout(1000);
await Promise.race([cancel.waitFor({ timeout: 600000 }), table.waitFor({ timeout: 600000 })]);
const clicked = await cancel.click({ timeout: 10000 }).then(() => true, () => false);
if (clicked) {
  await page.waitForFunction(() => window.bench.marks.cancelled, null, { timeout: 600000, polling: 100 });
  m = await marks();
  console.log(`Cancel clicked to "Cancelled.": ${s(m.cancelled - m.cancel)}; ` +
              `longest task from Compute to then ${await task(m.proposed, m.cancelled)}`);
  await page.evaluate(() => { window.bench.marks.again = performance.now(); });
  await compute.click();
} else {
  console.log("Cancel could not be clicked within 10 s of Compute's first second");
  await page.evaluate(() => { window.bench.marks.again = window.bench.marks.proposed; });
}
await table.waitFor({ timeout: 600000 });
await page.evaluate(() => { window.bench.marks.results = performance.now(); });
m = await marks();
console.log(`Compute to the table of results: ${s(m.results - m.again)}; ` +
            `longest task meanwhile ${await task(m.again, m.results)}`);
await browser.close();
await server.close();
