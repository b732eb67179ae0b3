// The two tabs, Confidence limits and Planning, with the arrow keys between them.
(function (V) {
  "use strict";

  const { $ } = V.controls;
  const TABS = ["limits", "planning"];

  function selectTab(name) {
    for (const tab of document.querySelectorAll('[role="tab"]')) {
      const selected = tab.id === `tab-${name}`;
      tab.setAttribute("aria-selected", String(selected));
      tab.tabIndex = selected ? 0 : -1;
      $(tab.getAttribute("aria-controls")).hidden = !selected;
    }
  }

  function currentTab() {
    return TABS.find((name) => $(`tab-${name}`).getAttribute("aria-selected") === "true");
  }

  for (const tab of document.querySelectorAll('[role="tab"]')) {
    tab.addEventListener("click", () => selectTab(tab.id.slice(4)));
    tab.addEventListener("keydown", (event) => {
      if (event.key !== "ArrowRight" && event.key !== "ArrowLeft") return;
      const other = tab.id === "tab-limits" ? "planning" : "limits";
      selectTab(other);
      $(`tab-${other}`).focus();
    });
  }

  V.tabs = { TABS, selectTab, currentTab };
})(self.Velbrook = self.Velbrook || {});
