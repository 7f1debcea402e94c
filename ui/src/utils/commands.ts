// Calls whose refusal is a sentence for the user.
import { BridgeError } from "../bridge/client";
import type { MethodName, ParamsOf, ResultOf } from "../bridge/protocol";
import type { InterfaceState } from "../state/interface";

/** The result, or undefined after showing the refusal as an error notice. */
export async function call_reporting<M extends MethodName>(
  state: InterfaceState,
  method: M,
  params: ParamsOf<M>,
): Promise<ResultOf<M> | undefined> {
  try {
    return await state.bridge.call(method, params);
  } catch (error) {
    state.report_error(error instanceof BridgeError ? error.message : `${method} failed.`);
    return undefined;
  }
}

/** The website's theme gallery, or undefined when this build has no website. */
export function theme_gallery_link(website: string | null | undefined): string | undefined {
  if (!website) return undefined;
  return `${website}/themes?utm_source=clackwave&utm_medium=app&utm_campaign=theme_creator`;
}
