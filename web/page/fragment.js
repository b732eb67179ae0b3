// The URL's fragment holds the form, so that a link reproduces a calculation; a fragment is
// never sent to the server that serves the page. A link's choices are checked against the
// page's own controls before anything is set: a value it does not know is refused, named,
// and nothing is computed from the link.
(function (V) {
  "use strict";

  const { $, radio, radios, setRadio } = V.controls;
  const { TABS, selectTab, currentTab } = V.tabs;
  // Data longer than this (in characters) stay out of the URL's fragment: browsers cap the
  // length of an address, at 2 MB in Chromium and less elsewhere.
  const FRAGMENT_DATA_LIMIT = 100000;

  // The fields of each tab, by the name a link gives them.
  const FIELDS = {
    limits: { data: "measurements", csv: "csv-text", n: "summary-n", meanlog: "summary-meanlog",
              sdlog: "summary-sdlog", gm: "summary-gm", gsd: "summary-gsd", conf: "conf",
              interval: "interval", action: "action", percentile: "percentile",
              method: "nd-method" },
    planning: { side: "plan-side", gsd: "plan-gsd", ratio: "plan-ratio", conf: "plan-conf",
                n: "plan-n", power: "plan-power" },
  };

  // The values each choice of a link may take, read from the controls that offer them.
  function choices(tab) {
    const ofRadios = (name) => radios(name).map((input) => input.value);
    const ofSelect = (id) => [...$(id).options].map((option) => option.value);
    return tab === "limits"
      ? { source: ofRadios("source"), scale: ofRadios("scale"), interval: ofSelect("interval"),
          method: ofSelect("nd-method"), omit: ["0", "1"] }
      : { plan: ofRadios("plan"), side: ofSelect("plan-side") };
  }

  function save() {
    const tab = currentTab();
    const params = new URLSearchParams({ tab });
    if (tab === "limits") {
      const source = radio("source");
      params.set("source", source);
      const used = { raw: ["data"], csv: ["csv"],
                     summary: radio("scale") === "log" ? ["n", "meanlog", "sdlog"] : ["n", "gm", "gsd"] };
      if (source === "summary") params.set("scale", radio("scale"));
      else if ($("omit").checked) params.set("omit", "1");
      if (source === "csv") {
        params.set("group", $("group-column").selectedOptions[0]?.textContent ?? "");
        params.set("value", $("value-column").selectedOptions[0]?.textContent ?? "");
      }
      if (source === "csv" && V.limits.csvFromFile()) {
        $("limits-status").textContent = "The data come from a file: a link to this page " +
          "keeps the settings only.";
      }
      for (const key of [...used[source], "conf", "interval", "action", "percentile", "method"]) {
        const v = $(FIELDS.limits[key]).value;
        if (v.length > FRAGMENT_DATA_LIMIT) {
          $("limits-status").textContent = "The data are too long to keep in the page's address: " +
            "a link to this page keeps the settings only.";
        } else if (v !== "") {
          params.set(key, v);
        }
      }
    } else {
      params.set("plan", radio("plan"));
      for (const [key, id] of Object.entries(FIELDS.planning)) params.set(key, $(id).value);
    }
    history.replaceState(null, "", `#${params}`);
  }

  // The first choice of a link that its tab does not offer, in words, or null.
  function unknownChoice(params, tab) {
    for (const [key, allowed] of Object.entries({ tab: TABS, ...choices(tab) })) {
      if (params.has(key) && !allowed.includes(params.get(key))) {
        return `The link asks for ${key} '${params.get(key)}', which is not one of: ` +
          `${allowed.join(", ")}. Nothing was computed from it.`;
      }
    }
    return null;
  }

  async function load() {
    const params = new URLSearchParams(location.hash.slice(1));
    if (!params.has("tab")) return;
    const tab = TABS.includes(params.get("tab")) ? params.get("tab") : "limits";
    selectTab(tab);
    const status = $(tab === "limits" ? "limits-status" : "plan-status");
    const refused = unknownChoice(params, tab);
    if (refused) {
      status.textContent = refused;
      return;
    }
    for (const [key, id] of Object.entries(FIELDS[tab])) {
      if (params.has(key)) $(id).value = params.get(key);
    }
    if (tab === "planning") {
      if (params.has("plan")) setRadio("plan", params.get("plan"));
      V.planning.showPlanKind();
      await V.planning.computePlan();
      return;
    }
    if (params.has("source")) setRadio("source", params.get("source"));
    if (params.has("scale")) setRadio("scale", params.get("scale"));
    $("omit").checked = params.get("omit") === "1";
    V.limits.showSource();
    if (radio("source") === "csv") {
      const keep = { group: params.get("group"), value: params.get("value") };
      if (!(await V.limits.refreshColumns(keep))) {
        status.textContent = `The link's columns (group '${keep.group}', value ` +
          `'${keep.value}') are not both in the CSV's header. Nothing was computed from it.`;
        return;
      }
    }
    await V.limits.computeLimits();
  }

  V.fragment = { save, load };
})(self.Velbrook = self.Velbrook || {});
