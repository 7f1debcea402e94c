import type { Bridge } from "../bridge/client";
import type { LogLevel } from "../bridge/protocol";

/** Writes one line to the program's log. A log line that cannot be written
 * is not worth interrupting the user for, so failures are dropped here. */
export function push_log(bridge: Bridge, level: LogLevel, text: string): void {
  bridge.call("log.write", { level, text }).catch((error: unknown) => {
    console.warn("Could not write a log line", error);
  });
}
