import "@testing-library/jest-dom/vitest";
import { cleanup, configure } from "@solidjs/testing-library";
import { afterEach } from "vitest";
import { take_unanswered } from "./bridge/mock";

// The suite runs beside the real-window tests, which keep every core busy:
// what the page shows a frame or two later may take more than a second there.
configure({ asyncUtilTimeout: 5000 });

// A page call the mock had no answer for means the test never said what the
// back end does there: the test fails instead of passing on a made-up reply.
afterEach(() => {
  cleanup();
  const methods = take_unanswered();
  if (methods.length > 0)
    throw new Error(`The page called ${[...new Set(methods)].join(", ")} and the test gave no answer (override it).`);
});

// jsdom has no modal dialogs: open and close set the attribute, as far as tests look.
if (typeof HTMLDialogElement !== "undefined" && !HTMLDialogElement.prototype.showModal) {
  HTMLDialogElement.prototype.showModal = function (this: HTMLDialogElement) {
    this.setAttribute("open", "");
  };
  HTMLDialogElement.prototype.close = function (this: HTMLDialogElement) {
    this.removeAttribute("open");
  };
}
