// In-page stand-in for the back end: the Bridge interface over records in
// memory. It keeps no rule of the back end: a read answers from its record,
// a command that changes something answers with the record as it is (or
// null) unless the test says otherwise with `override`, and the test states
// what such a change did by changing the records and pushing them.
// Interface tests run against it; the mock build (ui/dev/) shows the pages
// with it outside the program's window.
import { BridgeError, PushListeners, type Bridge } from "./client";
import { sample_records, type MockRecords } from "./mock_records";
// The contract the answers, calls and pushes are typed by.
import type { MethodName, ParamsOf, PushEventName, PushEvents, Request, ResultOf } from "./protocol";
import type { AppConfig, ConfigSnapshot, LogLevel, UiSnapshot } from "./protocol";

export type { MockRecords } from "./mock_records";

/** A test's answer to a method: a result, a function of the params giving
 * one (or a promise of one), or an error every call rejects with. */
export type Answer<M extends MethodName> =
  ResultOf<M> | Error | ((params: ParamsOf<M>) => ResultOf<M> | Promise<ResultOf<M>>);

export interface MockBridge extends Bridge {
  /** The records the answers come from; tests set them up and change them. */
  readonly records: MockRecords;
  /** Every call in order. */
  readonly calls: Request[];
  /** Lines written through log.write. */
  readonly log: { level: LogLevel; text: string }[];
  /** Answers `method` with `answer` from now on (a later override replaces it). */
  override<M extends MethodName>(method: M, answer: Answer<M>): void;
  /** Makes the next call of `method` fail with `message`, before any answer. */
  fail_next(method: MethodName, message: string): void;
  /** Sends a push to the page, as the back end would; it changes no record. */
  push<E extends PushEventName>(event: E, data: PushEvents[E]): void;
  /** Changes the settings record as a command or another thread of the back
   * end did, one revision higher, and returns the new snapshot to push or to
   * answer with. */
  change_config(change: (config: AppConfig) => void): ConfigSnapshot;
  listener_count(event: PushEventName): number;
}

type RecordAnswers = { [M in MethodName]?: (records: MockRecords, params: ParamsOf<M>) => ResultOf<M> };

const settings = (records: MockRecords) => records.snapshot.config;
const mood = (records: MockRecords) => records.mood;
const nothing = () => null;

/** What the records give for the methods that only read them, and the
 * neutral answer of those that change something: the record as it is, or
 * null. The rest (a pack's id, an offer, a stored image's address, a
 * release) is worked out by the back end: only the test can say. */
const RECORD_ANSWERS: RecordAnswers = {
  "ui.snapshot": (r) => r.snapshot,
  "ui.mounted": nothing,
  "config.get": settings,
  "settings.setSwitch": settings,
  "log.write": nothing,
  "window.startDrag": nothing,
  "window.minimize": nothing,
  "window.hide": nothing,
  "window.close": nothing,
  "app.info": (r) => r.app_info,
  "app.openAppDirectory": nothing,
  "app.webAddresses": (r) => r.web_addresses,
  "notices.showFile": nothing,
  "packs.list": (r) => r.packs,
  "packs.refresh": (r) => ({ counter: r.snapshot.refresh }),
  "packs.reloadCurrent": nothing,
  "packs.select": settings,
  "packs.togglePin": settings,
  "packs.openFolder": nothing,
  "packs.openKindFolder": nothing,
  "packs.delete": nothing,
  "files.choose": nothing,
  "themes.lookupLibrary": nothing,
  "themes.putOn": settings,
  "themes.undoLook": settings,
  "sound.previewVolume": nothing,
  "sound.saveVolume": settings,
  "sound.setEnabled": settings,
  "sound.setKindEnabled": settings,
  "devices.outputs": (r) => r.devices,
  "devices.refresh": nothing,
  "devices.test": () => true,
  "devices.select": settings,
  "updates.savedOffer": (r) => r.saved_offer,
  "updates.install": nothing,
  "updates.clearStaleFailure": nothing,
  "settings.resetDefaults": settings,
  "app.codeSite": (r) => r.code_site,
  "log.lines": (r, { count }) => ({ lines: r.log_ring.slice(-count), kept: r.log_ring.length }),
  "log.verbose": (r) => r.verbose,
  "log.setVerbose": nothing,
  "mood.state": mood,
  "mood.togglePlaying": mood,
  "mood.toggleMute": mood,
  "mood.setGlobalVolume": mood,
  "mood.toggleSound": mood,
  "mood.setSoundVolume": mood,
  "mood.removeSound": mood,
  "mood.save": nothing,
  "look.setColors": settings,
  "look.setText": settings,
  "look.setFlag": settings,
  "look.setEnabled": settings,
  "look.reset": settings,
  "colors.delete": settings,
  "themes.starters": (r) => r.starters,
  "themes.select": (r) => ({ changed: false, config: r.snapshot.config }),
  "themes.duplicate": nothing,
  "themes.delete": settings,
  "themes.rename": nothing,
  "themes.share": nothing,
  "themes.shareCurrent": nothing,
  "themes.pickFile": nothing,
};

/** Methods called without an answer, since the last `take_unanswered`. */
const unanswered: string[] = [];

/** Returns and forgets the methods a page called that had no answer (the
 * test setup fails a test that leaves any). */
export function take_unanswered(): string[] {
  return unanswered.splice(0, unanswered.length);
}

export function create_mock_bridge(
  records: Partial<Omit<MockRecords, "snapshot">> & { snapshot?: Partial<UiSnapshot> } = {},
): MockBridge {
  const start = sample_records();
  const { snapshot, ...rest } = structuredClone(records);
  const held: MockRecords = { ...start, ...rest, snapshot: { ...start.snapshot, ...snapshot } };
  const listeners = new PushListeners();
  const calls: Request[] = [];
  const log: { level: LogLevel; text: string }[] = [];
  const failures = new Map<MethodName, string>();
  const overrides = new Map<MethodName, Answer<never>>();

  return {
    records: held,
    calls,
    log,
    async call<M extends MethodName>(method: M, params: ParamsOf<M>): Promise<ResultOf<M>> {
      calls.push({ id: calls.length + 1, method, params } as Request);
      if (method === "log.write") log.push(structuredClone(params as ParamsOf<"log.write">));
      const failure = failures.get(method);
      if (failure !== undefined) {
        failures.delete(method);
        throw new BridgeError(failure);
      }
      if (overrides.has(method)) {
        const answer = overrides.get(method) as Answer<M>;
        if (answer instanceof Error) throw answer;
        const result =
          typeof answer === "function"
            ? await (answer as (p: ParamsOf<M>) => ResultOf<M> | Promise<ResultOf<M>>)(params)
            : answer;
        return structuredClone(result);
      }
      const from_records = RECORD_ANSWERS[method] as
        ((records: MockRecords, p: ParamsOf<M>) => ResultOf<M>) | undefined;
      if (!from_records) {
        unanswered.push(method);
        throw new BridgeError(`The mock bridge has no answer for ${method}.`);
      }
      return structuredClone(from_records(held, params));
    },
    listen: (event, handler) => listeners.add(event, handler),
    override: (method, answer) => {
      overrides.set(method, answer as Answer<never>);
    },
    fail_next: (method, message) => {
      failures.set(method, message);
    },
    push: (event, data) => listeners.emit(event, structuredClone(data)),
    change_config: (change) => {
      change(held.snapshot.config.config);
      held.snapshot.config.revision += 1;
      return structuredClone(held.snapshot.config);
    },
    listener_count: (event) => listeners.count(event),
  };
}
