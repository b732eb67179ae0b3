// The planning panel: the power of the one-sided test for a sample size, or the smallest
// sample size for a target power.
(function (V) {
  "use strict";

  const { formatNumber, percent } = V.format;
  const { $, radio, element, value, FORMATS, resultRows, clearErrors, showErrors, busy,
          wireForm } = V.controls;

  const calculator = new V.Calculator();

  function showPlanKind() {
    const kind = radio("plan");
    for (const node of document.querySelectorAll(".plan-power")) node.hidden = kind !== "power";
    for (const node of document.querySelectorAll(".plan-n")) node.hidden = kind !== "n";
  }

  function planInput() {
    return {
      side: $("plan-side").value, gsd: $("plan-gsd").value, ratio: $("plan-ratio").value,
      conf: $("plan-conf").value, plan: radio("plan"), n: $("plan-n").value,
      power: $("plan-power").value,
    };
  }

  function clearPlan() {
    $("plan-results").hidden = true;
    $("plan-body").textContent = "";
  }

  function showPlan(plan) {
    const body = $("plan-body");
    body.textContent = "";
    const direction = plan.side === "less" ? "below" : "above";
    const { list, row } = resultRows();
    const ratio = formatNumber(plan.ratio, 7);
    if (plan.kind === "n" && Number.isNaN(plan.n)) {
      body.append(element("p", `No sample size up to 10,000 reaches a power of ` +
        `${formatNumber(plan.target, 7)} for a true mean ${ratio} times the action level ` +
        `with a geometric SD of ${formatNumber(plan.gsd, 7)}.`, "note"));
      $("plan-results").hidden = false;
      return;
    }
    row("Sample size n", value("n", plan.n, FORMATS.n));
    row("Power", value("power", plan.power, FORMATS.power));
    body.append(list);
    const what = plan.kind === "n" ? `The smallest sample that reaches a power of ` +
      `${formatNumber(plan.target, 7)} has ${plan.n} measurements. With them,` : `With ${plan.n} measurements,`;
    const sentence = element("p", `${what} a geometric SD of ` +
      `${formatNumber(plan.gsd, 7)} and a true mean ${ratio} times the action level, Land's ` +
      `exact test at the ${percent(plan.conf)} level shows the mean ${direction} the action level with ` +
      `probability ${formatNumber(plan.power, 4)}.`, "sentence");
    sentence.tabIndex = -1;
    body.append(sentence);
    $("plan-results").hidden = false;
    // As for the limits: the answer into view, and focus on it for a screen reader.
    $("plan-results").scrollIntoView({ block: "nearest" });
    sentence.focus({ preventScroll: true });
  }

  async function computePlan() {
    clearErrors($("plan-form"));
    clearPlan();
    $("plan-status").textContent = "";
    V.fragment.save();  // looked up now: the links' script comes after this one
    const message = await busy("plan", calculator, "plan", planInput());
    if (message.type === "invalid") showErrors(message.errors);
    if (message.type === "result") showPlan(message.plan);
  }

  wireForm("plan", calculator, computePlan, clearPlan);
  for (const input of document.getElementsByName("plan")) {
    input.addEventListener("change", showPlanKind);
  }

  V.planning = { showPlanKind, computePlan };
})(self.Velbrook = self.Velbrook || {});
