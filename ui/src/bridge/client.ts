// The page's side of the bridge: one typed `call` per method and `listen`
// for pushes. Two transports share this interface: the WebKit message
// handler of the real window and the in-page mock (mock.ts).
import {
  PUSH_EVENTS,
  type MethodName,
  type ParamsOf,
  type PushEventName,
  type PushEvents,
  type Reply,
  type ResultOf,
} from "./protocol";

/** A refused call; `message` is the sentence the user may see. */
export class BridgeError extends Error {
  override name = "BridgeError";
}

export interface Bridge {
  call<M extends MethodName>(method: M, params: ParamsOf<M>): Promise<ResultOf<M>>;
  /** Returns the unsubscribe function; call it when the listener's owner goes away. */
  listen<E extends PushEventName>(event: E, handler: (data: PushEvents[E]) => void): () => void;
}

type Handler = (data: never) => void;

/** Fan-out of pushes to listeners, shared by both transports. */
export class PushListeners {
  private readonly handlers = new Map<PushEventName, Set<Handler>>();

  add<E extends PushEventName>(event: E, handler: (data: PushEvents[E]) => void): () => void {
    let set = this.handlers.get(event);
    if (!set) {
      set = new Set();
      this.handlers.set(event, set);
    }
    const entry = handler as Handler;
    set.add(entry);
    return () => {
      set.delete(entry);
    };
  }

  /** Delivers one push; names outside the protocol are dropped. */
  emit(event: string, data: unknown): void {
    if (!is_push_event(event)) {
      console.warn(`Ignored unknown push event ${JSON.stringify(event)}`);
      return;
    }
    for (const handler of [...(this.handlers.get(event) ?? [])]) {
      try {
        (handler as (data: unknown) => void)(data);
      } catch (error) {
        console.error(`Push handler for ${event} failed`, error);
      }
    }
  }

  count(event: PushEventName): number {
    return this.handlers.get(event)?.size ?? 0;
  }
}

export function is_push_event(event: string): event is PushEventName {
  return (PUSH_EVENTS as readonly string[]).includes(event);
}

/** Turns a reply into the call's result or a BridgeError. */
export function settle_reply<M extends MethodName>(raw: unknown, id: number): ResultOf<M> {
  const reply = parse_if_text(raw);
  if (typeof reply !== "object" || reply === null) {
    throw new BridgeError("The program sent a reply the window could not read.");
  }
  const r = reply as Partial<Reply<M>> & { ok?: unknown };
  if (r.id !== id) throw new BridgeError("The program answered a different request.");
  if (r.ok === true && "result" in r) return r.result as ResultOf<M>;
  if (r.ok === false && typeof (r as { error?: unknown }).error === "string") {
    throw new BridgeError((r as { error: string }).error);
  }
  throw new BridgeError("The program sent a reply the window could not read.");
}

// The back end may hand over a reply or push data as JSON text or as a value
// already built; no record of the protocol is a bare string.
function parse_if_text(value: unknown): unknown {
  if (typeof value !== "string") return value;
  try {
    return JSON.parse(value);
  } catch {
    return undefined;
  }
}

interface WebKitHost {
  webkit?: { messageHandlers?: { bridge?: { postMessage(message: unknown): Promise<unknown> } } };
  __clackwave_push?: (event: string, data: unknown) => void;
}

/** The real transport: WebKit's reply-capable script message handler
 * "bridge", and window.__clackwave_push for the back end's pushes. */
export function create_webkit_bridge(host: object = window): Bridge {
  const h = host as WebKitHost;
  const handler = h.webkit?.messageHandlers?.bridge;
  if (!handler) throw new Error("The window has no bridge message handler");
  const listeners = new PushListeners();
  h.__clackwave_push = (event, data) => listeners.emit(event, parse_if_text(data));
  let next_id = 1;
  return {
    async call(method, params) {
      const id = next_id++;
      const reply = await handler.postMessage({ id, method, params });
      return settle_reply(reply, id);
    },
    listen: (event, fn) => listeners.add(event, fn),
  };
}
