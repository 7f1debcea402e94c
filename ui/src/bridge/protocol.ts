// The bridge between the page and the back end: every method the page may
// call and every event the back end pushes, with their data.
//
// Transport
// - Request: window.webkit.messageHandlers.bridge.postMessage({id, method, params})
//   (a reply-capable script message handler named "bridge"). The promise it
//   returns resolves with a Reply: {id, ok: true, result} or
//   {id, ok: false, error}, where error is the whole sentence the user may see.
//   `params` is always an object ({} for methods without parameters); extra,
//   missing or wrongly typed fields are refused with an error reply.
// - Push: the back end calls window.__clackwave_push(event, data) with one of
//   PUSH_EVENTS. Pushes start after the page's `ui.snapshot` call (a page
//   loaded again calls it again) and carry only what changed since then.
// - A reply or push data may be handed over as a JavaScript value or as its
//   JSON text; the page parses text.
//
// Records are in the JSON form the back end writes them to its own files
// (config.json, saved_themes.json, themes.json): snake_case keys, every key
// present, absent optional values as null. Counters (revisions, generations)
// are non-negative integers below 2^53.
//
// The methods, the push events, their named types and the records whose
// fields the back end declares with their JSON are written from the back
// end's command table into contract.gen.ts, re-exported here; this file holds
// the tagged unions and the saved-theme records, still written by hand.

import type { BuiltInTheme, MethodName, ParamsOf, ResultOf, SavedTheme } from "./contract.gen";

export * from "./contract.gen";

// ---------------------------------------------------------------- records

/** `theme` of the settings: a built-in theme or the id of a colours-list entry. */
export type Theme = { BuiltIn: BuiltInTheme } | { Custom: string };

/** A saved theme's colours: a built-in theme or custom CSS declarations. */
export type SharedColors = { built_in: BuiltInTheme } | { custom: { css: string } };

export type ThemeKind = "mine" | "imported" | "library";

export type SavedThemesState = "usable" | "could_not_open" | "newer";

export interface SavedThemes {
  state: SavedThemesState;
  /** Usable entries only, in file order; unreadable ones stay on disk. */
  themes: SavedTheme[];
  some_unreadable: boolean;
}

export type NoticeKind = "success" | "error";
/** The one button a notice may offer; "show_file" is carried out by notice id. */
export type NoticeAction = "show_file" | "undo";

export type UpdateDownloadState =
  | { state: "idle" }
  | { state: "downloading"; version: string }
  | { state: "ready"; version: string }
  | { state: "failed"; version: string; message: string };

export type SoundpackType = "Keyboard" | "Mouse";

export type PackInstallState =
  | { state: "not_installed" }
  | { state: "installed"; version: number | null }
  | { state: "up_to_date"; version: number };

// ---------------------------------------------------------------- wire

export interface Request<M extends MethodName = MethodName> {
  id: number;
  method: M;
  params: ParamsOf<M>;
}

export type Reply<M extends MethodName = MethodName> =
  { id: number; ok: true; result: ResultOf<M> } | { id: number; ok: false; error: string };
